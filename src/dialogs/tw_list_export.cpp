#include "dialogs/tw_list_export.h"

#include <string_view>

#include "dialogs/tw_file_rows.h"
#include "platform/tw_platform.h"
#include "search/tw_files.h"
#include "search/tw_helper.h"

namespace {

// Text from disk as valid UTF-8 for the file; shown names already are.
std::string Utf8Of(const std::string& SystemText) {
  return ReviewDisplayName(Platform().SystemTextToUtf8(SystemText));
}

void AppendHex4(std::string& Out, unsigned Code) {
  static const char kHex[] = "0123456789abcdef";
  Out += "\\u";
  for (int Shift = 12; Shift >= 0; Shift -= 4) Out += kHex[(Code >> Shift) & 0xF];
}

// A JSON string of valid UTF-8 text; control characters and the line separators that
// JavaScript does not allow in strings are escaped.
void AppendJsonString(std::string& Out, std::string_view Text) {
  Out += '"';
  for (size_t I = 0; I < Text.size(); ++I) {
    const unsigned char C = static_cast<unsigned char>(Text[I]);
    if (C == '"' || C == '\\') {
      Out += '\\';
      Out += static_cast<char>(C);
    } else if (C < 0x20 || C == 0x7F) {
      AppendHex4(Out, C);
    } else if (C == 0xE2 && I + 2 < Text.size() && Text[I + 1] == '\x80' &&
               (Text[I + 2] == '\xA8' || Text[I + 2] == '\xA9')) {
      AppendHex4(Out, Text[I + 2] == '\xA8' ? 0x2028 : 0x2029);
      I += 2;
    } else {
      Out += static_cast<char>(C);
    }
  }
  Out += '"';
}

// A CSV field: quoted, with quotes doubled, so that commas, quotes and line breaks stay
// inside it. Every path starts with a drive letter or "/", so no field can be taken for
// a spreadsheet formula.
void AppendCsvField(std::string& Out, std::string_view Text) {
  Out += '"';
  for (char C : Text) {
    if (C == '"') Out += '"';
    Out += C;
  }
  Out += '"';
}

}  // namespace

std::string ReviewListText(const TTWFileRows& Rows, TTWListFormat Format) {
  const bool Json = Format == TTWListFormat::Json;
  std::string Out = Json ? "[\n" : "path,host_path,kind,group,group_id,size,ticked\r\n";
  for (int Row = 0; Row < Rows.RowCount(); ++Row) {
    const TTWRecordFile& E = Rows.Entry(Row);
    const std::string Path = E.Path.str();
    std::string Host;
    // Found in a system of its own: its host path is that system's.
    const bool HaveHost = Rows.EntryPlatform(Row).GetHostPath(Path, Host);
    const std::string Kind = TTWHelper::EnglishKindName(E.Kind);
    const std::string Group = TTWHelper::EnglishGroupName(E.Group);
    const std::string Size = std::to_string(E.Size);
    const char* Ticked = E.Checked ? "true" : "false";
    if (Json) {
      Out += Row == 0 ? "  {\"path\":" : ",\n  {\"path\":";
      AppendJsonString(Out, Utf8Of(Path));
      Out += ",\"host_path\":";
      if (HaveHost)
        AppendJsonString(Out, Utf8Of(Host));
      else
        Out += "null";
      Out += ",\"kind\":";
      AppendJsonString(Out, Kind);
      Out += ",\"group\":";
      AppendJsonString(Out, Group);
      Out += ",\"group_id\":" + std::to_string(E.Group) + ",\"size\":" + Size + ",\"ticked\":";
      Out += Ticked;
      Out += '}';
    } else {
      AppendCsvField(Out, Utf8Of(Path));
      Out += ',';
      AppendCsvField(Out, HaveHost ? Utf8Of(Host) : std::string());
      Out += ',';
      AppendCsvField(Out, Kind);
      Out += ',';
      AppendCsvField(Out, Group);
      Out += ',' + std::to_string(E.Group) + ',' + Size + ',' + Ticked + "\r\n";
    }
  }
  if (Json) Out += Rows.RowCount() == 0 ? "]\n" : "\n]\n";
  return Out;
}

TTWListFormat ReviewListFormatOf(const std::string& FileName) {
  if (FileName.size() < 5) return TTWListFormat::Csv;
  std::string Ext = FileName.substr(FileName.size() - 5);
  for (char& C : Ext)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C + ('a' - 'A'));
  return Ext == ".json" ? TTWListFormat::Json : TTWListFormat::Csv;
}

TTWListFormat ReviewListFormatOf(const std::string& FileName, TTWListFormat Chosen) {
  if (ReviewListFormatOf(FileName) == TTWListFormat::Json) return TTWListFormat::Json;
  if (FileName.size() < 4) return Chosen;
  std::string Ext = FileName.substr(FileName.size() - 4);
  for (char& C : Ext)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C + ('a' - 'A'));
  return Ext == ".csv" ? TTWListFormat::Csv : Chosen;
}

bool SaveReviewList(const TTWFileRows& Rows, TTWListFormat Format, const std::string& HostPath) {
  if (HostPath.empty()) return false;
  return Platform().ReplaceFile(HostPath, ReviewListText(Rows, Format));
}
