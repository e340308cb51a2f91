// The entries of a large run for the Found files benchmarks, the same on every build, and
// the plain CompareItems sort they are measured against.
#pragma once

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "bench_util.h"
#include "config/tw_types.h"
#include "search/tw_files.h"
#include "search/tw_helper.h"

// N paths as a run finds them: many folders, names in no particular order.
inline void FillFoundList(TTWFileList& List, int N) {
  uint32_t Seed = 12345;
  auto Next = [&Seed] {
    Seed = Seed * 1103515245u + 12345u;
    return Seed >> 8;
  };
  const char* const Roots[] = {"C:\\users\\tester\\AppData\\Local\\Temp\\",
                               "C:\\users\\tester\\AppData\\Local\\Google\\Chrome\\User Data\\"
                               "Default\\Cache\\",
                               "C:\\windows\\SoftwareDistribution\\Download\\",
                               "C:\\Documents and Settings\\tester\\Recent\\"};
  // The list keeps one entry per object: a path drawn twice does not count.
  while (List.Count() < N) {
    const uint32_t R = Next();
    std::string P = Roots[R % 4];
    P += 'd';
    P += std::to_string(Next() % 500);
    P += "\\f_";
    P += std::to_string(Next());
    P += ".tmp";
    List.Add(P, static_cast<int64_t>(Next() % (8u << 20)), TW_KIND_FILE,
             static_cast<uint8_t>(R % 21));
  }
}

// The rows a per-item list would hold, with all their texts.
inline std::vector<TTWListRow> PlainRows(const TTWFileList& List, const TTWHelper& H) {
  std::vector<TTWListRow> Rows(static_cast<size_t>(List.Count()));
  for (int I = 0; I < List.Count(); ++I) {
    const TTWRecordFile& E = List.Items(I);
    TTWListRow& R = Rows[static_cast<size_t>(I)];
    R.SubItems = {H.GetKindName(E.Kind), E.Path, H.GetGroupName(E.Group), H.SizeToKB(E.Size)};
    R.Checked = E.Checked;
  }
  return Rows;
}

inline volatile int64_t GFoundSink = 0;  // keeps the peer's result alive

// Milliseconds to sort an index permutation of Rows by Column with CompareItems alone.
inline double PlainSort(const TTWHelper& H, const std::vector<TTWListRow>& Rows, int Column,
                        int Kind) {
  std::vector<int> Order(Rows.size());
  std::iota(Order.begin(), Order.end(), 0);
  const TClock::time_point Start = TClock::now();
  std::stable_sort(Order.begin(), Order.end(), [&](int A, int B) {
    return H.CompareItems(Rows[static_cast<size_t>(A)], Rows[static_cast<size_t>(B)], Column, Kind,
                          false) < 0;
  });
  const double T = Ms(TClock::now() - Start);
  GFoundSink = Order.front();
  return T;
}
