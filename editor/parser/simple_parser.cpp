#include "editor/parser/simple_parser.h"

const TMetaClass TSimpleParser::StaticClass{"TSimpleParser", &TComponent::StaticClass};

TSimpleParser::TSimpleParser(TComponent *AOwner) : TComponent(AOwner) {}

TSimpleParser::~TSimpleParser() {
    // Every text source that uses the parser drops its reference before the parser goes.
    int i = FSubscribers.Count() - 1;
    while (i >= 0) {
        if (auto *c = dynamic_cast<TComponent *>(FSubscribers.Item(i).Object)) {
            struct Caller : TComponent {
                static void Remove(TComponent *to, TComponent *what) { (to->*(&Caller::Notification))(what, opRemove); }
            };
            Caller::Remove(c, this);
        }
        i = std::min(FSubscribers.Count(), i) - 1;
    }
}

void TSimpleParser::PrepareStyleString(int, EdStringView Text, std::string &Style) { Style.assign(Text.size(), '\0'); }

void TSimpleParser::Subscribe(const TNotifierMethod &Method) {
    FSubscribers.Add(Method);
    if (auto *c = dynamic_cast<TComponent *>(Method.Object))
        c->FreeNotification(this);
}

void TSimpleParser::Unsubscribe(const TNotifierMethod &Method) { FSubscribers.Remove(Method); }

void TSimpleParser::Notification(TComponent *AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove)
        FSubscribers.RemoveByTarget(AComponent);
}
