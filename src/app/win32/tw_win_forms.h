// The program's windows besides the main one are built the first time they are needed:
// start-up makes only the window it shows. Each is owned by the main window (FrmMain),
// which must exist when one is first asked for.
#pragma once

class TFrmAbout;
class TFrmDeleted;
class TFrmOptions;
class TFrmSelect;

TFrmOptions& OptionsForm();
TFrmAbout& AboutForm();
TFrmSelect& SelectForm();
TFrmDeleted& DeletedForm();

// Destroys the ones that were built, in the reverse order of the program's windows.
void FreeForms();
