// Takes the documentation's screenshots of the Windows app: starts it as usual (on the
// Windows system it runs on, under Wine in a virtual desktop), walks through its windows
// and a run, and saves each window as the screen shows it into a folder.
//
//   tw_winshots OUTDIR SETTINGS SUFFIX [TOUR]
//
// TOUR "all" (the default) takes the main window, Options, About, a run declined in
// Found files and one confirmed to the report; "some" the main window, Options and
// Found files (for the other languages). The pictures are named win-<window><SUFFIX>.png.
#include "app/win32/tw_win_api.h"
// After the Windows headers.
#include <cstdio>
#include <string>
#include <thread>

#include "app/win32/tw_frm_about.h"
#include "app/win32/tw_frm_main.h"
#include "app/win32/tw_win_startup.h"
#include "dialogs/win32/tw_frm_deleted.h"
#include "dialogs/win32/tw_frm_options.h"
#include "dialogs/win32/tw_frm_select.h"
#include "win_driver.h"

namespace {

std::wstring g_out;
std::wstring g_suffix;
int g_failed = 0;

std::wstring W(const char* Text) {
  return std::wstring(Text, Text + std::char_traits<char>::length(Text));
}

void Save(HWND Window, const char* Name) {
  const std::wstring File = g_out + L"\\win-" + W(Name) + g_suffix + L".png";
  if (!twd::SavePicture(Window, File)) {
    std::fprintf(stderr, "cannot save %ls\n", File.c_str());
    ++g_failed;
  } else {
    std::printf("%ls\n", File.c_str());
  }
}

HWND Wait(const wchar_t* Class) {
  HWND H = twd::WaitTopWindow(Class);
  if (!H) {
    std::fprintf(stderr, "no window %ls\n", Class);
    ++g_failed;
  }
  return H;
}

void WaitGone(HWND H) {
  twd::WaitFor([H] { return !twd::Visible(H); });
}

void Tour(bool All) {
  HWND Main = Wait(L"TFrmMain");
  if (!Main) return;
  Save(Main, "main-window");

  twd::Command(Main, IDM_miOptions);
  if (HWND O = Wait(L"TFrmOptions")) {
    Save(O, "options");
    if (All) {
      twd::ChoosePage(twd::Control(O, "pgcOptions"), 1);
      Save(O, "options-advanced");
      twd::ChoosePage(twd::Control(O, "pgcOptions"), 0);
    }
    twd::Click(twd::Control(O, "bbtnCancel"));
    WaitGone(O);
  }
  if (All) {
    twd::Command(Main, IDM_miAbout);
    if (HWND A = Wait(L"TFrmAbout")) {
      const char* Pages[] = {"about", "about-license", "about-update"};
      for (int I = 0; I < 3; ++I) {
        twd::ChoosePage(twd::Control(A, "PageControlMain"), I);
        Save(A, Pages[I]);
      }
      twd::ChoosePage(twd::Control(A, "PageControlMain"), 0);
      twd::Click(twd::Control(A, "ButtonOK"));
      WaitGone(A);
    }
  }
  // A run: the review is declined after its picture, nothing is deleted.
  twd::Click(twd::Control(Main, "btnRun"));
  if (HWND S = Wait(L"TFrmSelect")) {
    HWND List = twd::Control(S, "lvSelectFiles");
    twd::WaitFor([List] { return twd::RowCount(List) > 0; }, 5000);
    // A few rows ticked, to show the boxes and the total.
    for (int R = 0; R < 6 && R < twd::RowCount(List); R += 2) twd::ClickTick(List, R);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Save(S, "found-files");
    if (All) {
      twd::Click(twd::Control(S, "btnNext"));
      if (HWND D = Wait(L"TFrmDeleted")) {
        Save(D, "deleted-files");
        twd::Click(twd::Control(D, "bbtnClose"));
        WaitGone(D);
      }
      twd::WaitFor([Main] { return twd::Visible(twd::Control(Main, "btnRun")); });
      Save(Main, "main-window-finished");
    } else {
      PostMessageW(S, WM_CLOSE, 0, 0);
      WaitGone(S);
      twd::WaitFor([Main] { return twd::Visible(twd::Control(Main, "btnRun")); });
    }
  }
  twd::Command(Main, IDM_miExit);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: tw_winshots OUTDIR SETTINGS SUFFIX [all|some]\n");
    return 2;
  }
  g_out = W(argv[1]);
  g_suffix = W(argv[3]);
  const bool All = argc < 5 || std::string(argv[4]) == "all";
  std::thread Driver;
  TTWWinStartupOptions Options;
  Options.BeforeLoop = [&] { Driver = std::thread([All] { Tour(All); }); };
  const int Code = TidewellWinMain({"/f", argv[2]}, Options);
  if (Driver.joinable()) Driver.join();
  return Code != 0 ? Code : (g_failed ? 1 : 0);
}
