#include "app/tw_about.h"

#include "app/UtilFuncs.h"
#include "app/tw_i18n.h"

std::string FormatCopyright(const std::string& Template, int Year, const std::string& Holder) {
  // The year goes in as decimal digits, and the values fill the template's placeholders in the
  // order given.
  return FormatText(Template, {std::to_string(Year), Holder});
}

const char* TTWAbout::CopyrightTemplate() {
  return N_("Copyright \u00a9 2025-%d %s");
}

const char* TTWAbout::LicenceText() {
  return N_(
      "Tidewell is free software: you can redistribute it and/or modify it under the terms of "
      "the GNU General Public License as published by the Free Software Foundation, either "
      "version 3 of the License, or (at your option) any later version.\n"
      "\n"
      "Tidewell is distributed in the hope that it will be useful, but WITHOUT ANY WARRANTY; "
      "without even the implied warranty of MERCHANTABILITY or FITNESS FOR A PARTICULAR "
      "PURPOSE. See the GNU General Public License for more details.\n"
      "\n"
      "You should have received a copy of the GNU General Public License along with Tidewell. "
      "If not, see <https://www.gnu.org/licenses/>.");
}

void TTWAbout::Fill(const TGlobalVars& Vars, const std::string& Title, int Year) {
  FYear = Year;
  FWeb = Vars.HelpHomePageLink;
  FSupport = Vars.HelpSupportLink;
  FVersion = FormatText("%s", {Vars.Version});
  FHolder = Vars.Copyright;
  FTitle = FormatText("%s %s", {Title, FVersion});
}

std::string TTWAbout::WebText() const {
  return InterfaceText(FWeb);
}

std::string TTWAbout::SupportText() const {
  return InterfaceText(FSupport);
}

std::string TTWAbout::VersionText() const {
  return InterfaceText(FVersion);
}

std::string TTWAbout::TitleText() const {
  return InterfaceText(FTitle);
}

std::string TTWAbout::CopyrightText() const {
  // Only the template is looked up in the catalog; the holder is converted from the program's
  // 8-bit text and the year stays as stored.
  return FormatCopyright(Translate(CopyrightTemplate()), FYear, InterfaceText(FHolder));
}

void TTWAbout::LabelWebClick() const {
  OpenLink(FWeb);
}

void TTWAbout::LabelSupportEmailClick() const {
  OpenLink(GlobalVars.HelpSupportLink);
}
