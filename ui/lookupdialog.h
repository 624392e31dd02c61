#pragma once

#include "dialogs.h"

#include <QDialog>
#include <optional>

class QLineEdit;
class QTableView;

// The text as the lookup search compares it: accents and other marks left
// out (á is a, ñ is n) and in small letters.
QString FoldForSearch(const QString& text);

// The list an operator picks one row from. Typing goes to the search box and
// keeps the rows whose code or description contains the text (any column,
// without regard to case or accents, on either side); marked rows show
// greyed, in italics, with the request's note beside their last column. Up,
// Down, Page Up and Page Down move in the list; Enter or a double click
// picks, Escape gives up.
class LookupDialog : public QDialog {
    Q_OBJECT
public:
    explicit LookupDialog(const LookupRequest& request, QWidget* parent = nullptr);

    // The request's index of the row picked; nothing before a pick.
    std::optional<int> pickedRow() const { return picked_; }
    // Rows left by the search (for the operator's count and for tests).
    int visibleRows() const;
    QLineEdit* searchBox() const { return search_; }
    QTableView* list() const { return view_; }

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void filter(const QString& text);

    class Filter;
    QLineEdit* search_;
    QTableView* view_;
    Filter* proxy_;
    std::optional<int> picked_;
};
