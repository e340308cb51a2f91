// What the About window shows and opens, without a toolkit: its texts filled from the
// branding values once, when it is created, and the links its labels and picture open.
#pragma once

#include <string>

#include "app/globals.h"

// The copyright line: the template's "%d" is the year, its "%s" the holder.
std::string FormatCopyright(const std::string& Template, int Year, const std::string& Holder);

class TTWAbout {
 public:
  // The design texts that code fills or sets (English, marked for the catalogs).
  static const char* CopyrightTemplate();
  static const char* LicenceText();

  // The creation steps: the links, the version, the copyright and the title line, from
  // Vars, the application title and the year of the local date.
  void Fill(const TGlobalVars& Vars, const std::string& Title, int Year);

  // The texts as interface texts (the branding's values are the program's 8-bit text).
  std::string WebText() const;      // LabelWeb
  std::string SupportText() const;  // LabelSupportEmail
  std::string VersionText() const;  // LabelVersion
  std::string TitleText() const;    // LabalTitle
  // LabelCopyright, with the template looked up now: after a change of language the
  // template follows, the year and the holder stay.
  std::string CopyrightText() const;

  // LabelWeb and ImageLeft open the text of LabelWeb; LabelSupportEmail the branding's
  // support link.
  void LabelWebClick() const;
  void LabelSupportEmailClick() const;

 private:
  std::string FWeb, FSupport, FVersion, FTitle, FHolder;
  int FYear = 0;
};
