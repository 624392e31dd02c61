#pragma once

#include "dialogs.h"

// The report program's dialogs when nobody watches a screen (--output, no
// display): every message goes to standard error and nothing waits for an
// answer; a message answers its default button, an error report Leave.
class ConsoleDialogs : public Dialogs {
public:
    MsgAnswer message(const Message& m) override;
    int errorReport(int number, const QString& description, const QString& procedure) override;
    std::optional<int> lookup(const LookupRequest&) override { return std::nullopt; }
    void sheet(const SheetRequest&) override {}
    void hierarchy(const QString&, const std::vector<TreeNode>&) override {}
    void help(const QString&, const QString&) override {}
};
