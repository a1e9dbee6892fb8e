// The highlighter protocol the text model drives line by line: for each line the parser fills a
// style string (one style byte per character) and carries a 32-bit state into the next line. The
// base keeps the text sources that use it, so that they hear when its rules change or it goes.
#pragma once

#include "editor/foundation/ed_text.h"
#include "editor/foundation/notifiers.h"
#include "platform/core/component.h"

#include <cstdint>
#include <string>

class TFont;

class TSimpleParser : public TComponent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TSimpleParser(TComponent *AOwner);
    ~TSimpleParser() override;

    virtual void SetLinePos(int Line) { FLinePos = Line; }
    virtual TFont *GetStyleFont(int) { return nullptr; }
    virtual bool GetStyleColor(int, std::uint32_t &) { return false; }
    virtual std::int32_t ParseLine(EdStringView Text, std::int32_t StartState, std::string &Style) = 0;
    virtual bool StoresStyles() const { return false; }
    virtual void PrepareStyleString(int Line, EdStringView Text, std::string &Style);

    // The subscriber's target, when a component, is asked for free notification.
    void Subscribe(const TNotifierMethod &Method);
    void Unsubscribe(const TNotifierMethod &Method);
    // Tells the subscribers that the rules changed (sender = the parser, 0, 0).
    void NotifySubscribers() { FSubscribers.Notify(this, 0, 0); }
    int LinePos() const { return FLinePos; }
    int SubscriberCount() const { return FSubscribers.Count(); }

  protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

  private:
    TNotifierList FSubscribers;
    int FLinePos = 0;
};
