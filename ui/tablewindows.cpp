#include "tablewindows.h"

#include "accounttree.h"
#include "csvwriter.h"
#include "widgets.h"

#include <QAbstractTableModel>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kHeldRole = Qt::UserRole;

// The sheet's columns over its rows: each cell as shown, and as held for
// sorting (kHeldRole).
class SheetModel : public QAbstractTableModel {
public:
    SheetModel(const SheetRequest& request, QObject* parent)
        : QAbstractTableModel(parent), request_(request) {}

    const SheetRequest& request() const { return request_; }

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : int(request_.rowCount());
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : int(request_.columns.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        const int held = request_.heldColumn(index.column());
        if (role == Qt::DisplayRole)
            return request_.value(index.row(), index.column());
        if (role == kHeldRole)
            return request_.rows.value(index.row(), held);
        if (role == Qt::TextAlignmentRole) {
            const bool number =
                !request_.isMade(index.column()) && request_.rows.isNumber(index.row(), held);
            return QVariant::fromValue(Qt::AlignVCenter |
                                       (number ? Qt::AlignRight : Qt::AlignLeft));
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return request_.columns.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    SheetRequest request_;
};

// Sorts its sheet model on the cells as held: texts compared in place, as
// the proxy compares them, without a copy of each for every comparison of a
// long listing.
class SheetSorter : public QSortFilterProxyModel {
public:
    explicit SheetSorter(QObject* parent) : QSortFilterProxyModel(parent) {
        setSortRole(kHeldRole);
    }

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
        const SheetRequest& request = static_cast<const SheetModel*>(sourceModel())->request();
        const RowTable& rows = request.rows;
        const int column = request.heldColumn(left.column());
        if (rows.kind(left.row(), column) == RowTable::Kind::Text &&
            rows.kind(right.row(), column) == RowTable::Kind::Text)
            return QAnyStringView::compare(rows.textView(left.row(), column),
                                           rows.textView(right.row(), column),
                                           sortCaseSensitivity()) < 0;
        return QSortFilterProxyModel::lessThan(left, right);
    }
};

} // namespace

SheetWindow::SheetWindow(const SheetRequest& request, QWidget* parent)
    : QWidget(parent, Qt::Window), view_(new QTableView(this)), proxy_(new SheetSorter(this)),
      export_(new QPushButton(QStringLiteral("&Exportar"), this)), request_(request) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(request.title.isEmpty() ? ApplicationTitle() : request.title);
    proxy_->setSourceModel(new SheetModel(request, proxy_));
    view_->setModel(proxy_);
    // No heading chosen yet: switching sorting on would otherwise sort every
    // row by the first column only to undo it on the next line.
    view_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    view_->setSortingEnabled(true);
    view_->sortByColumn(-1, Qt::AscendingOrder); // rows as they came until a heading is clicked
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setAlternatingRowColors(true);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    view_->horizontalHeader()->setStretchLastSection(true);
    sizeColumns(request);

    export_->setToolTip(
        QStringLiteral("Guardar las filas, en el orden en que se ven, en un archivo CSV"));
    connect(export_, &QPushButton::clicked, this, [this] { exportRows(); });
    // A window to look at: Escape and Ctrl+W close it.
    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* close = new QShortcut(key, this);
        connect(close, &QShortcut::activated, this, &QWidget::close);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 4, 6, 4);
    buttons->addWidget(new QLabel(QStringLiteral("%1 filas").arg(request.rows.size()), this));
    buttons->addStretch(1);
    buttons->addWidget(export_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_);
    layout->addLayout(buttons);

    // As wide as its columns, within the screen.
    int width = view_->verticalHeader()->sizeHint().width() + 40;
    for (int c = 0; c < proxy_->columnCount(); ++c)
        width += view_->columnWidth(c);
    const QScreen* display = screen() ? screen() : QGuiApplication::primaryScreen();
    const int room = display ? display->availableGeometry().width() - 40 : 1200;
    resize(std::clamp(width, 480, std::max(room, 480)), 520);
}

// The rows, held by the window and shared by its models, go first; then
// their memory goes back to the system.
SheetWindow::~SheetWindow() {
    view_->setModel(nullptr);
    delete proxy_;
    request_ = SheetRequest();
    ReturnFreedMemory();
}

// Each column as wide as its heading and its widest text, numbers by what
// the view samples. Measuring every text of a long listing would cost more
// than reading it: the texts likely widest (long, many capitals) are
// measured, a few per column.
void SheetWindow::sizeColumns(const SheetRequest& request) {
    const QFontMetrics metrics = view_->fontMetrics();
    const QFontMetrics heading = view_->horizontalHeader()->fontMetrics();
    constexpr size_t kMeasured = 24;
    const RowTable& rows = request.rows;
    const int held = rows.columnCount();
    // The candidates of each held column, by length plus half the capitals;
    // one pass over the rows, each row's cells read in place. A column made
    // from a held one measures what it makes of that one's candidates.
    std::vector<std::vector<std::pair<int, QAnyStringView>>> widest(static_cast<size_t>(held));
    const auto later = [](const auto& a, const auto& b) { return a.first > b.first; };
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        for (int c = 0; c < held; ++c) {
            if (rows.kind(r, c) != RowTable::Kind::Text)
                continue;
            const QAnyStringView text = rows.textView(r, c);
            auto& column = widest[size_t(c)];
            // Capitals only count where length alone might place the text.
            if (column.size() == kMeasured && 3 * int(text.size()) <= column.front().first)
                continue;
            int guess = 2 * int(text.size());
            text.visit([&guess](auto view) {
                for (auto ch : view)
                    guess += QChar(ch).isUpper() ? 1 : 0;
            });
            // A heap with the least likely on top.
            if (column.size() == kMeasured) {
                if (guess <= column.front().first)
                    continue;
                std::pop_heap(column.begin(), column.end(), later);
                column.back() = {guess, text};
            } else {
                column.emplace_back(guess, text);
            }
            std::push_heap(column.begin(), column.end(), later);
        }
    }
    for (int c = 0; c < int(request.columns.size()); ++c) {
        const auto& candidates = widest[size_t(request.heldColumn(c))];
        int textWidth = 0;
        for (const auto& candidate : candidates) {
            QString text = candidate.second.toString();
            if (request.isMade(c))
                text = request.shown.at(c).make(text).toString();
            textWidth = std::max(textWidth, metrics.horizontalAdvance(text));
        }
        int width = std::max(heading.horizontalAdvance(request.columns.at(c)) + 28, textWidth + 20);
        if (candidates.empty()) {
            view_->resizeColumnToContents(c);
            width = std::max(width, view_->columnWidth(c) + 8);
        }
        view_->setColumnWidth(c, std::min(width, 900));
    }
}

QByteArray SheetWindow::shownDocument() const {
    CsvDocument document(request_.columns);
    const RowTable& rows = request_.rows;
    QString text; // one buffer for every held text
    for (int r = 0; r < proxy_->rowCount(); ++r) {
        const int row = proxy_->mapToSource(proxy_->index(r, 0)).row();
        for (int c = 0; c < int(request_.columns.size()); ++c) {
            const int held = request_.heldColumn(c);
            if (!request_.isMade(c) && rows.kind(row, held) == RowTable::Kind::Text) {
                text.clear();
                RowTable::appendTo(text, rows.textView(row, held));
                document.addText(text);
            } else {
                document.addValue(request_.value(row, c));
            }
        }
        document.endLine();
    }
    return document.take();
}

bool SheetWindow::exportRows() {
    QString name = request_.title.isEmpty() ? QStringLiteral("planilla") : request_.title;
    name.replace(QRegularExpression(QStringLiteral("[\\/:*?\"<>|,]+")), QStringLiteral(" "));
    name = name.simplified();
    const QString suggested =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .filePath(name + QStringLiteral(".csv"));
    const std::optional<QString> path =
        Dialogs::get().saveFile(QStringLiteral("Exportar planilla"), suggested,
                                QStringLiteral("Archivos CSV (*.csv);;Todos los archivos (*)"));
    if (!path)
        return false;
    const QByteArray bytes = shownDocument();
    QSaveFile file(*path);
    // Unbuffered: a write that does not fit is seen here, not lost on commit.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
                         file.write(bytes) == bytes.size() && file.commit();
    if (!written) {
        MsgBox(QStringLiteral("No se pudo escribir el archivo %1: %2")
                   .arg(QDir::toNativeSeparators(*path), file.errorString()),
               MsgIcon::Critical, MsgButtons::Ok, QStringLiteral("Exportar planilla"));
        return false;
    }
    return true;
}

HierarchyWindow::HierarchyWindow(const QString& title, const std::vector<TreeNode>& nodes,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window), tree_(new AccountTree(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title.isEmpty() ? ApplicationTitle() : title);
    tree_->setPassKeys(false);
    tree_->setNodes(nodes);
    // A window to look at: Escape closes it, as it closes a dialog.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree_);
    resize(480, 560);
}
