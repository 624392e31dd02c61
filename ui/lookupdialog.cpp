/*
 * A lookup list: the operator types in a search box, and a table shows only the request's rows
 * whose text contains the search. The private Filter proxy sits between a RowsModel of the
 * request's rows and the QTableView. On the first nonempty search it folds each row's columns into
 * one string, and it greys the marked rows. The dialog's event filter, installed on both the box
 * and the list, sends arrow and page keys from the box to the list, moves characters typed in the
 * list into the search, and picks the current row on Enter.
 */
#include "lookupdialog.h"

#include "rowsmodel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

// All-ASCII text only needs lower case. Otherwise the canonical decomposition (form D) splits each
// accented letter into its base letter and a combining mark, and the marks are dropped. For
// example, "Año" decomposes to A, n, combining tilde, o, and folds to "ano".
QString FoldForSearch(const QString& text) {
    const bool plain =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; });
    if (plain)
        return text.toLower();
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            folded += c;
    return folded.toLower();
}

// Keeps the rows whose folded text holds the folded search, and shows the
// marked rows apart. Each row's folded text is made once, on the first search.
class LookupDialog::Filter : public QSortFilterProxyModel {
public:
    Filter(const LookupRequest& request, QObject* parent)
        : QSortFilterProxyModel(parent), rows_(request.rows), marked_(request.marked),
          note_(request.markNote) {}

    // Rows are folded only once a nonempty search needs them, and then only once; an empty search
    // keeps every row. invalidateFilter makes the view run filterAcceptsRow again for each row.
    void search(const QString& text) {
        needle_ = FoldForSearch(text);
        if (!needle_.isEmpty() && folded_.empty())
            foldRows();
        invalidateFilter();
    }

    // Unmarked rows pass straight through. Marked rows get italics, the disabled text colour and
    // the note as tooltip. In the last column they also get the note in brackets after the cell
    // text, when there is a note.
    QVariant data(const QModelIndex& index, int role) const override {
        const bool mark = index.isValid() && isMarked(mapToSource(index).row());
        if (!mark)
            return QSortFilterProxyModel::data(index, role);
        switch (role) {
        case Qt::DisplayRole:
            if (index.column() == columnCount() - 1 && !note_.isEmpty())
                return QSortFilterProxyModel::data(index, role).toString() +
                       QStringLiteral(" (%1)").arg(note_);
            break;
        case Qt::FontRole: {
            QFont font;
            font.setItalic(true);
            return font;
        }
        case Qt::ForegroundRole:
            return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        case Qt::ToolTipRole:
            return note_;
        default:
            break;
        }
        return QSortFilterProxyModel::data(index, role);
    }

protected:
    // row is a source row, the same index foldRows used when it pushed each row's folded text in
    // order.
    bool filterAcceptsRow(int row, const QModelIndex&) const override {
        return needle_.isEmpty() ||
               (size_t(row) < folded_.size() && folded_[row].contains(needle_));
    }

private:
    // Rows past the end of the marked list count as unmarked, so a shorter list marks only the
    // first rows.
    bool isMarked(int row) const { return row >= 0 && row < marked_.size() && marked_.at(row); }

    // A newline follows each column's text, so a one-line search cannot match across two
    // neighbouring columns. The note is appended to marked rows, so it can be searched for too.
    void foldRows() {
        folded_.reserve(size_t(rows_.rowCount()));
        QString text;
        for (qsizetype r = 0; r < rows_.rowCount(); ++r) {
            text.clear();
            for (int c = 0; c < rows_.columnCount(); ++c) {
                RowTable::appendTo(text, rows_.textView(r, c));
                text.append(u'\n');
            }
            if (isMarked(int(r)))
                text += note_;
            folded_.push_back(FoldForSearch(text));
        }
    }

    RowTable rows_;
    QList<bool> marked_;
    QString note_;
    QString needle_;
    std::vector<QString> folded_;
};

// The key routing between box and list rests on the event filter installed on both; the RowsModel
// is a child of the proxy.
LookupDialog::LookupDialog(const LookupRequest& request, QWidget* parent)
    : QDialog(parent), search_(new QLineEdit(this)), view_(new QTableView(this)),
      proxy_(new Filter(request, this)) {
    setWindowTitle(request.title.isEmpty() ? ApplicationTitle() : request.title);
    auto* label = new QLabel(QStringLiteral("&Buscar:"), this);
    label->setBuddy(search_);
    search_->setClearButtonEnabled(true);
    search_->installEventFilter(this);

    proxy_->setSourceModel(new RowsModel(request.columns, request.rows, proxy_));
    view_->setModel(proxy_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setTabKeyNavigation(false);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    view_->horizontalHeader()->setStretchLastSection(true);
    view_->installEventFilter(this);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &LookupDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &LookupDialog::reject);
    connect(view_, &QTableView::doubleClicked, this, &LookupDialog::accept);
    connect(search_, &QLineEdit::textChanged, this, &LookupDialog::filter);

    auto* layout = new QVBoxLayout(this);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(label);
    searchRow->addWidget(search_);
    layout->addLayout(searchRow);
    layout->addWidget(view_);
    layout->addWidget(buttons);
    resize(560, 420);

    // Making the first row current at once lets Enter pick it before anything is typed.
    filter(QString());
    search_->setFocus();
}

int LookupDialog::visibleRows() const {
    return proxy_->rowCount();
}

// After each change of search the first remaining row becomes current, so Enter picks the top
// match. When no rows are left, nothing is made current here.
void LookupDialog::filter(const QString& text) {
    proxy_->search(text.trimmed());
    if (proxy_->rowCount() > 0)
        view_->setCurrentIndex(proxy_->index(0, 0));
}

void LookupDialog::accept() {
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid())
        return; // nothing to pick: the list stays open
    // The source row, that is the index into the request's rows, not the row's place in the
    // filtered list.
    picked_ = proxy_->mapToSource(current).row();
    QDialog::accept();
}

bool LookupDialog::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, e);
    auto* key = static_cast<QKeyEvent*>(e);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // A fresh copy goes to the list, so the current row moves while the focus stays in the
        // search box. Returning true keeps the box from handling the key as well.
        if (watched == search_) {
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(view_, &copy);
            return true;
        }
        break;
    default:
        // A character typed in the list goes on into the search.
        if (watched == view_ && !key->text().isEmpty() && key->text().at(0).isPrint()) {
            search_->setFocus();
            search_->insert(key->text());
            return true;
        }
        break;
    }
    return QDialog::eventFilter(watched, e);
}
