// "Save list as…" of the review list: the rows shown, in their order, as CSV or JSON in
// UTF-8. Each row gives the path as the list shows it, the path on the host (empty, or
// null, when the object is no longer there), its kind, group and group number in
// English (as the console front end writes them), its size in bytes and whether it is
// ticked. Names from disk are untrusted: nothing in them can end a field or a string.
#pragma once

#include <string>

class TTWFileRows;

enum class TTWListFormat { Csv, Json };

// The text of the file.
std::string ReviewListText(const TTWFileRows& Rows, TTWListFormat Format);
// The format a file name asks for by its extension (".json", any case), else CSV.
TTWListFormat ReviewListFormatOf(const std::string& FileName);
// The format of the file a save dialog gave: its extension when it names one of the two
// (".csv" or ".json", any case), else the format whose filter the user chose. The name is
// kept as given, so no extension is added behind the user's back.
TTWListFormat ReviewListFormatOf(const std::string& FileName, TTWListFormat Chosen);
// Writes the text to HostPath and nowhere else, replacing what is there atomically
// (Platform().ReplaceFile). False when it could not be written; nothing is then changed.
bool SaveReviewList(const TTWFileRows& Rows, TTWListFormat Format, const std::string& HostPath);
