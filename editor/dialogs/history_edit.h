// TEdHistoryEditor: a combo box whose list is the history of the texts entered in it, newest
// first, kept in the settings store across runs (one string value, items joined by CR LF). The
// history has at most MaxHistoryItems entries.
#pragma once

#include "platform/ui/stdctrls/combo_box.h"

constexpr int MaxHistoryItems = 50;

class TEdHistoryEditor : public TComboBox {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TEdHistoryEditor(TComponent *AOwner);
    ~TEdHistoryEditor() override;

    const AnsiString &RegName() const { return FRegName; }
    void SetRegName(const AnsiString &Value) { FRegName = Value; }
    // RegName, else the owners' names and the control's name, else "Default".
    AnsiString HistoryName() const;

    virtual void AddToHistory();
    virtual void SaveHistory();
    virtual void LoadHistory();

  protected:
    void Loaded() override;
    void CreateWnd() override;
    void DestroyWnd() override;

  private:
    void HookHistoryEdit();
    // Settings key and value name of the history.
    void Location(AnsiString &Key, AnsiString &Value) const;
    AnsiString FRegName;
    bool FDestroying = false;
};
