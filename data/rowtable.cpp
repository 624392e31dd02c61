#include "rowtable.h"

#include <algorithm>
#include <cstring>
#include <new>
#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace {

constexpr size_t kLargeBlock = 2 * 1024 * 1024;
constexpr qsizetype kFirstCells = 64;
constexpr qsizetype kMostCells = qsizetype(kLargeBlock / 16);
constexpr qsizetype kFirstChars = 1024;
constexpr qsizetype kMostChars = qsizetype(kLargeBlock / sizeof(char16_t));

} // namespace

// Memory for cells or texts. A large block is mapped apart, so that it goes
// back to the system the moment the table goes, and is backed by huge pages
// where the system offers them: filling a long listing then costs a page
// fault per 2 MB instead of one per 4 kB.
class RowTable::Block {
public:
    explicit Block(size_t bytes) : bytes_(bytes) {
#ifdef Q_OS_LINUX
        if (bytes >= kLargeBlock) {
            void* p =
                mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
            madvise(p, bytes, MADV_HUGEPAGE);
#endif
            data_ = p;
            mapped_ = true;
            return;
        }
#endif
        data_ = ::operator new(bytes);
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    Block(Block&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), bytes_(other.bytes_), mapped_(other.mapped_) {
    }
    ~Block() {
        if (!data_)
            return;
#ifdef Q_OS_LINUX
        if (mapped_) {
            munmap(data_, bytes_);
            return;
        }
#endif
        ::operator delete(data_);
    }
    void* data() const {
        return data_;
    }

private:
    void* data_ = nullptr;
    size_t bytes_ = 0;
    bool mapped_ = false;
};

struct RowTable::Store {
    int columns = 0;
    qsizetype cells = 0;
    // Cell blocks double in size up to a large block; blockStart[i] is the
    // index of block i's first cell.
    std::vector<Block> cellBlocks;
    std::vector<qsizetype> blockStart;
    qsizetype cellRoom = 0; // cells that fit in the blocks so far
    std::vector<Block> textBlocks;
    char16_t* textNext = nullptr;
    qsizetype textRoom = 0;
    qsizetype textTotal = 0; // chars the text blocks hold in all
    std::vector<QVariant> others;

    Cell& add() {
        if (cells == cellRoom) {
            const qsizetype count = cellBlocks.empty()
                                        ? kFirstCells
                                        : std::min(kMostCells, 2 * (cellRoom - blockStart.back()));
            cellBlocks.emplace_back(size_t(count) * sizeof(Cell));
            blockStart.push_back(cellRoom);
            cellRoom += count;
        }
        Cell* base = static_cast<Cell*>(cellBlocks.back().data());
        return base[cells++ - blockStart.back()];
    }
    const Cell& at(qsizetype index) const {
        const auto block =
            std::upper_bound(blockStart.begin(), blockStart.end(), index) - blockStart.begin() - 1;
        return static_cast<const Cell*>(
            cellBlocks[size_t(block)].data())[index - blockStart[size_t(block)]];
    }
    const char16_t* keep(QStringView text) {
        const qsizetype n = text.size();
        if (n > textRoom) {
            const qsizetype chars = std::max(n, std::clamp(textTotal, kFirstChars, kMostChars));
            textBlocks.emplace_back(size_t(chars) * sizeof(char16_t));
            textNext = static_cast<char16_t*>(textBlocks.back().data());
            textRoom = chars;
            textTotal += chars;
        }
        char16_t* kept = textNext;
        std::memcpy(kept, text.utf16(), size_t(n) * sizeof(char16_t));
        textNext += n;
        textRoom -= n;
        return kept;
    }
};

RowTable::RowTable(int columns) {
    setColumnCount(columns);
}

int RowTable::columnCount() const {
    return d_ ? d_->columns : 0;
}

void RowTable::setColumnCount(int columns) {
    Q_ASSERT(!d_ || d_->cells == 0);
    writable().columns = columns;
}

qsizetype RowTable::rowCount() const {
    return d_ && d_->columns > 0 ? d_->cells / d_->columns : 0;
}

RowTable::Store& RowTable::writable() {
    if (!d_) {
        d_ = std::make_shared<Store>();
    } else if (d_.use_count() > 1) {
        const std::shared_ptr<Store> shared = std::move(d_);
        d_ = std::make_shared<Store>();
        d_->columns = shared->columns;
        for (qsizetype i = 0; i < shared->cells; ++i) {
            const Cell& from = shared->at(i);
            Cell& to = d_->add();
            to = from;
            if (from.kind == Kind::Text && from.length > 0)
                to.text = d_->keep(QStringView(from.text, from.length));
            if (from.kind == Kind::Other) {
                to.other = qsizetype(d_->others.size());
                d_->others.push_back(shared->others[size_t(from.other)]);
            }
        }
    }
    return *d_;
}

RowTable::Cell& RowTable::newCell() {
    Cell& c = writable().add();
    c.integer = 0;
    c.length = 0;
    c.kind = Kind::Null;
    return c;
}

void RowTable::appendNull() {
    newCell();
}

void RowTable::appendText(QStringView text) {
    Cell& c = newCell();
    c.kind = Kind::Text;
    c.length = quint32(text.size());
    c.text = text.isEmpty() ? nullptr : d_->keep(text);
}

void RowTable::appendValue(const QVariant& value) {
    if (value.isNull()) {
        appendNull();
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QString:
        appendText(*static_cast<const QString*>(value.constData()));
        return;
    case QMetaType::Int:
    case QMetaType::LongLong: {
        Cell& c = newCell();
        c.kind = value.typeId() == QMetaType::Int ? Kind::Int : Kind::LongLong;
        c.integer = value.toLongLong();
        return;
    }
    case QMetaType::Double: {
        Cell& c = newCell();
        c.kind = Kind::Real;
        c.real = value.toDouble();
        return;
    }
    default: {
        Cell& c = newCell();
        c.kind = Kind::Other;
        c.other = qsizetype(d_->others.size());
        d_->others.push_back(value);
    }
    }
}

void RowTable::appendRow(const QVariantList& cells) {
    Q_ASSERT(cells.size() == columnCount());
    for (const QVariant& value : cells)
        appendValue(value);
}

void RowTable::appendRow(const QStringList& cells) {
    Q_ASSERT(cells.size() == columnCount());
    for (const QString& text : cells)
        appendText(text);
}

RowTable RowTable::of(const QList<QVariantList>& rows) {
    RowTable table(rows.isEmpty() ? 0 : int(rows.first().size()));
    for (const QVariantList& row : rows)
        table.appendRow(row);
    return table;
}

RowTable RowTable::of(const QList<QStringList>& rows) {
    RowTable table(rows.isEmpty() ? 0 : int(rows.first().size()));
    for (const QStringList& row : rows)
        table.appendRow(row);
    return table;
}

const RowTable::Cell& RowTable::cell(qsizetype row, int column) const {
    Q_ASSERT(d_ && row >= 0 && row < rowCount() && column >= 0 && column < d_->columns);
    return d_->at(row * d_->columns + column);
}

RowTable::Kind RowTable::kind(qsizetype row, int column) const {
    return cell(row, column).kind;
}

bool RowTable::isNumber(qsizetype row, int column) const {
    const Kind k = kind(row, column);
    return k == Kind::Int || k == Kind::LongLong || k == Kind::Real;
}

QStringView RowTable::textView(qsizetype row, int column) const {
    const Cell& c = cell(row, column);
    return c.kind == Kind::Text && c.length > 0 ? QStringView(c.text, c.length) : QStringView();
}

QVariant RowTable::value(qsizetype row, int column) const {
    const Cell& c = cell(row, column);
    switch (c.kind) {
    case Kind::Null:
        return {};
    case Kind::Text:
        return c.length > 0 ? QString(reinterpret_cast<const QChar*>(c.text), c.length)
                            : QString(QLatin1String(""));
    case Kind::Int:
        return int(c.integer);
    case Kind::LongLong:
        return qlonglong(c.integer);
    case Kind::Real:
        return c.real;
    case Kind::Other:
        return d_->others[size_t(c.other)];
    }
    return {};
}

QString RowTable::text(qsizetype row, int column) const {
    const Cell& c = cell(row, column);
    if (c.kind == Kind::Text)
        return textView(row, column).toString();
    return c.kind == Kind::Null ? QString() : value(row, column).toString();
}

QVariantList RowTable::row(qsizetype row) const {
    QVariantList cells;
    cells.reserve(columnCount());
    for (int c = 0; c < columnCount(); ++c)
        cells << value(row, c);
    return cells;
}

QStringList RowTable::texts(qsizetype row) const {
    QStringList cells;
    cells.reserve(columnCount());
    for (int c = 0; c < columnCount(); ++c)
        cells << text(row, c);
    return cells;
}
