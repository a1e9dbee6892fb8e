// What every editor dialog does at creation: the shared dialog font and the standard button row
// (the Help button shown only while the show-help switch is on).
#pragma once

class TCustomForm;
class TButton;

// Off: Help buttons are hidden and the buttons to their left move one place right.
extern bool EdShowHelpButtons;
// On: a form that uses its parent's font takes the application's main-form font.
extern bool EdUseApplicationFont;

void ApplyMainFormFont(TCustomForm *Form);
// Captions "OK", "Cancel", "&Help"; with help hidden OK takes Cancel's place and Cancel Help's.
void SetupDialogButtons(TButton *Ok, TButton *Cancel, TButton *Help);

// Message the suite's forms send their child controls when something they all show has changed.
constexpr unsigned EdNotifyChildMessage = 2035;
// Sends EdNotifyChildMessage (both parameters 0) to each child control of the form.
void NotifyChildControls(TCustomForm *Form);

// Registers the classes the editor's dialog forms name (standard controls, history edit); once.
void RegisterEditorDialogClasses();
