/*
 * Composes the notice shown at start about the settings file from a TTWConfig. A load problem
 * takes precedence, and the read stop is consulted only when the file was loaded. StopDetail turns
 * a stop into the clause placed in the "stopped at line" text. Every name taken from the file
 * passes through the caller's ShownText before it enters translated text.
 */
#include "app/tw_settings_notice.h"

#include "app/globals.h"
#include "app/tw_i18n.h"
#include "config/tw_config.h"

namespace {

// None and CutOff give an empty detail; SettingsNotice returns early on None and words CutOff
// itself, so only the other kinds are passed here.
std::string StopDetail(const TTWReadStop& Stop, std::string (*Shown)(const std::string&)) {
  auto q = [Shown](const std::string& Name) { return Shown(Name); };
  switch (Stop.Kind) {
    case TTWReadStop::Element:
      // An empty Parent means the element stands at the top level.
      if (Stop.Parent.empty())
        return FormatText(Translate("element \"%s\" is not the settings root \"TDW\""),
                          {q(Stop.Name)});
      return FormatText(Translate("element \"%s\" is not known in \"%s\""),
                        {q(Stop.Name), q(Stop.Parent)});
    case TTWReadStop::Attribute:
      return FormatText(Translate("attribute \"%s\" of \"%s\" is not known"),
                        {q(Stop.Name), q(Stop.Parent)});
    case TTWReadStop::Text:
      // The "Drives" parent takes the drive wording; every other parent takes the mask wording.
      return FormatText(Stop.Parent == "Drives" ? Translate("text in \"%s\" outside a drive")
                                                : Translate("text in \"%s\" outside a mask"),
                        {q(Stop.Parent)});
    case TTWReadStop::EndTag:
      return FormatText(Translate("end tag \"%s\" in \"%s\" has no start tag"),
                        {q(Stop.Name), q(Stop.Parent)});
    case TTWReadStop::None:
    case TTWReadStop::CutOff:
      break;
  }
  return {};
}

}  // namespace

std::string SettingsNotice(const TTWConfig& Cfg, std::string (*ShownText)(const std::string&)) {
  const std::string file = ShownText(Cfg.FileName);
  // A file that was not read returns here, before LastReadStop is looked at.
  switch (Cfg.LoadProblem) {
    case TTWLoadProblem::Unreadable:
      return FormatText(Translate("The settings file %s could not be read. This run uses the "
                                  "default settings; the file is kept as it is and is not "
                                  "written when the program ends."),
                        {file});
    case TTWLoadProblem::Untrusted:
      return FormatText(Translate("The settings file %s is not used: %s. This run uses the "
                                  "default settings; the file is kept as it is and is not "
                                  "written when the program ends."),
                        {file, ShownText(Cfg.LoadProblemWhy)});
    case TTWLoadProblem::None:
      break;
  }
  const TTWReadStop& stop = Cfg.LastReadStop;
  // Nothing to tell: the empty text.
  if (stop.Kind == TTWReadStop::None) return {};
  std::string text =
      stop.Kind == TTWReadStop::CutOff
          ? FormatText(Translate("The settings file %s ends inside \"%s\". The settings after "
                                 "that point have their default values."),
                       {file, ShownText(stop.Name)})
          : FormatText(Translate("Reading the settings file %s stopped at line %s: %s. The "
                                 "settings after that point have their default values."),
                       {file, std::to_string(stop.Line), StopDetail(stop, ShownText)});
  // The method is named by its translated label, joined to the previous sentence by a space.
  if (stop.MethodUnread) {
    text += ' ';
    text += FormatText(Translate("Among them is the delete method, which is now \"%s\"."),
                       {Translate("Normally remove")});
  }
  return text;
}
