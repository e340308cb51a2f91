#include "app/win32/tw_win_forms.h"

#include <memory>

#include "app/win32/tw_frm_about.h"
#include "app/win32/tw_frm_main.h"
#include "dialogs/win32/tw_frm_deleted.h"
#include "dialogs/win32/tw_frm_options.h"
#include "dialogs/win32/tw_frm_select.h"

namespace {

std::unique_ptr<TFrmOptions> OwnedOptions;
std::unique_ptr<TFrmAbout> OwnedAbout;
std::unique_ptr<TFrmSelect> OwnedSelect;
std::unique_ptr<TFrmDeleted> OwnedDeleted;

// The global is set once the window is whole: a change of language reaches only the
// windows that exist, and a window built later is made in the language of the moment.
template <class TForm>
TForm& Built(std::unique_ptr<TForm>& Owned, TForm*& Global) {
  if (!Owned) {
    Owned = std::make_unique<TForm>(FrmMain ? FrmMain->Handle() : nullptr);
    Global = Owned.get();
  }
  return *Owned;
}

}  // namespace

TFrmOptions& OptionsForm() {
  return Built(OwnedOptions, FrmOptions);
}

TFrmAbout& AboutForm() {
  return Built(OwnedAbout, FrmAbout);
}

TFrmSelect& SelectForm() {
  return Built(OwnedSelect, FrmSelect);
}

TFrmDeleted& DeletedForm() {
  return Built(OwnedDeleted, FrmDeleted);
}

void FreeForms() {
  FrmDeleted = nullptr;
  OwnedDeleted.reset();
  FrmSelect = nullptr;
  OwnedSelect.reset();
  FrmAbout = nullptr;
  OwnedAbout.reset();
  FrmOptions = nullptr;
  OwnedOptions.reset();
}
