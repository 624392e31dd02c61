#include "lookupdialog.h"

#include "rowsmodel.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

LookupDialog::LookupDialog(const LookupRequest& request, QWidget* parent)
    : QDialog(parent), search_(new QLineEdit(this)), view_(new QTableView(this)),
      proxy_(new QSortFilterProxyModel(this)) {
    setWindowTitle(request.title.isEmpty() ? ApplicationTitle() : request.title);
    auto* label = new QLabel(QStringLiteral("&Buscar:"), this);
    label->setBuddy(search_);
    search_->setClearButtonEnabled(true);
    search_->installEventFilter(this);

    proxy_->setSourceModel(new RowsModel<QStringList>(request.columns, request.rows, proxy_));
    proxy_->setFilterKeyColumn(-1);
    proxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);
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

    filter(QString());
    search_->setFocus();
}

int LookupDialog::visibleRows() const {
    return proxy_->rowCount();
}

void LookupDialog::filter(const QString& text) {
    proxy_->setFilterFixedString(text.trimmed());
    if (proxy_->rowCount() > 0)
        view_->setCurrentIndex(proxy_->index(0, 0));
}

void LookupDialog::accept() {
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid())
        return; // nothing to pick: the list stays open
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
