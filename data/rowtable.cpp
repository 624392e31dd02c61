/*
 * Stores a table's cells as 64-bit words in 2 MB cell blocks, with short texts packed into
 * separate 2 MB text blocks and real numbers, long texts and other values kept in side vectors
 * that cells point into by index. Store holds all of this behind a shared pointer. Every append
 * goes through writable(), which first gives a table whose Store is shared its own copy, so other
 * copies of a RowTable stay unchanged. Readers split a cell into its low three bits, the kind, and
 * the bits above: an inline number, a text's length and byte place, or a side index.
 */
#include "rowtable.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace {

constexpr int kKindBits = 3;
// The low three bits hold a Kind (0 to 5) or kLargeNumber (6), so the mask is 7.
constexpr quint64 kKindMask = (1u << kKindBits) - 1;
// A text's cell: whether its chars are wide (UTF-16) or one byte each
// (Latin-1, most texts: half the memory), its length, and its place (a
// byte) in the text blocks.
constexpr quint64 kWide = quint64(1) << kKindBits;
constexpr int kLengthShift = kKindBits + 1;
// Lengths take 19 bits. The all-ones value 524287 is reserved to mark a text kept in longTexts, so
// a text held in the blocks has at most 524286 chars.
constexpr int kLengthBits = 19;
constexpr quint64 kLongText = (quint64(1) << kLengthBits) - 1; // length of a text kept aside
// Places start at bit 23 (3 kind bits, 1 wide bit, 19 length bits), which leaves 41 bits for a
// byte place or a longTexts index.
constexpr int kPlaceShift = kLengthShift + kLengthBits;
// Whole numbers within the bits left over are held in the cell itself.
constexpr qint64 kMostInline = (qint64(1) << (63 - kKindBits)) - 1;
// The tag of a whole number too large for its cell, kept aside.
constexpr quint64 kLargeNumber = 6;

// Blocks of 2 MB: a cell's or a text's block is found by a shift.
constexpr int kCellBlockBits = 18;
constexpr int kTextBlockBits = 21;
constexpr size_t kBlockBytes = size_t(1) << 21;
// A cell block holds 2^18 cells of 8 bytes, exactly one 2 MB block, so a cell index splits into a
// block (index >> 18) and a slot (its low 18 bits).
static_assert((size_t(1) << kCellBlockBits) * sizeof(quint64) == kBlockBytes);
static_assert((size_t(1) << kTextBlockBits) == kBlockBytes);
// Even a wide text just under kLongText chars takes under 1 MB, so text() never has to split a
// text across two blocks.
static_assert(kLongText * 2 < kBlockBytes);

} // namespace

// 2 MB of memory for cells or texts, mapped apart so that it goes back to the
// system the moment the table goes; untouched pages cost nothing, so a small
// table pays only for what it fills. (Huge pages were tried: zeroing 2 MB at
// each first touch made a long listing slower, not faster.)
class RowTable::Block {
public:
    // On Linux the block is an anonymous private mapping, and a failed mmap throws std::bad_alloc
    // as operator new does elsewhere.
    Block() {
#ifdef Q_OS_LINUX
        void* p =
            mmap(nullptr, kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        data_ = p;
#else
        data_ = ::operator new(kBlockBytes);
#endif
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    // Moving leaves the source with a null pointer, so its destructor releases nothing. cellBlocks
    // and textBlocks rely on this when they grow and move their blocks.
    Block(Block&& other) noexcept : data_(std::exchange(other.data_, nullptr)) {}
    ~Block() {
        if (!data_)
            return;
#ifdef Q_OS_LINUX
        munmap(data_, kBlockBytes);
#else
        ::operator delete(data_);
#endif
    }
    // Blocks carry no type: Store reads cell blocks as Cell arrays and text blocks as char arrays.
    template <typename T> T* as() const {
        return static_cast<T*>(data_);
    }

private:
    void* data_ = nullptr;
};

// Shared by the copies of a RowTable; only writable() hands it out for changes, and only after
// unsharing it.
struct RowTable::Store {
    int columns = 0;
    // Cells appended so far across all rows; rowCount() is cells / columns.
    qsizetype cells = 0;
    std::vector<Block> cellBlocks;
    std::vector<Block> textBlocks;
    qsizetype textEnd = 0; // place of the next text's first char
    std::vector<QString> longTexts;
    // reals, others and longTexts are indexed by the number stored in a cell, so their entries are
    // only ever appended.
    std::vector<double> reals;
    std::vector<QVariant> others;

    void add(Cell cell) {
        // Example: cell 262144 (2^18) is the first slot of block 1. A new block is made exactly
        // when its first cell is added.
        const size_t block = size_t(cells >> kCellBlockBits);
        if (block == cellBlocks.size())
            cellBlocks.emplace_back();
        cellBlocks[block].as<Cell>()[cells & ((qsizetype(1) << kCellBlockBits) - 1)] = cell;
        ++cells;
    }
    Cell at(qsizetype index) const {
        return cellBlocks[size_t(index >> kCellBlockBits)]
            .as<Cell>()[index & ((qsizetype(1) << kCellBlockBits) - 1)];
    }
    // The text's cell, its chars copied into the text blocks; a text of
    // half a block or more is kept aside.
    Cell text(QStringView text) {
        const qsizetype n = text.size();
        // Example: a text of 600000 chars is at least 524287, so it goes aside as a QString. Its
        // cell keeps the reserved length, the wide bit, and the longTexts index as its place.
        if (quint64(n) >= kLongText) {
            longTexts.emplace_back(text.toString());
            return quint64(Kind::Text) | kWide | (kLongText << kLengthShift) |
                   (quint64(longTexts.size() - 1) << kPlaceShift);
        }
        // An empty text takes no bytes: its cell is the bare Text tag, with length 0 and place 0.
        if (n == 0)
            return quint64(Kind::Text);
        // Latin-1 is used unless some char is above U+00FF; a single such char makes the whole
        // text two bytes per char.
        const bool wide =
            std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xff; });
        const qsizetype bytes = wide ? 2 * n : n;
        // A wide text starts at an even byte so that its UTF-16 units are aligned: a textEnd of 5
        // gives place 6. A Latin-1 text starts right at textEnd.
        qsizetype place = textEnd + (wide ? textEnd % 2 : 0);
        // A text that would cross into the next block starts at that block instead. Place 2097150
        // with 4 bytes would end at 2097153, so the text moves to 2097152 and the tail of the old
        // block stays unused.
        if ((place >> kTextBlockBits) != ((place + bytes - 1) >> kTextBlockBits))
            place = ((place >> kTextBlockBits) + 1) << kTextBlockBits; // the next block
        const size_t block = size_t(place >> kTextBlockBits);
        // Blocks are filled in order, so the block needed is either the last one or the next one
        // to make.
        if (block == textBlocks.size())
            textBlocks.emplace_back();
        char* const at = textBlocks[block].as<char>() + (place & qsizetype(kBlockBytes - 1));
        if (wide)
            std::memcpy(at, text.utf16(), size_t(bytes));
        else
            std::transform(text.begin(), text.end(), at, [](QChar c) { return char(c.unicode()); });
        textEnd = place + bytes;
        return quint64(Kind::Text) | (wide ? kWide : 0) | (quint64(n) << kLengthShift) |
               (quint64(place) << kPlaceShift);
    }
    QAnyStringView textOf(Cell cell) const {
        // A long text is recognised by the reserved length, and its place is then its longTexts
        // index.
        const quint64 length = (cell >> kLengthShift) & kLongText;
        const quint64 place = cell >> kPlaceShift;
        if (length == kLongText)
            return longTexts[size_t(place)];
        // An empty text reads as a null view; value() turns it back into an empty, non-null
        // QString.
        if (length == 0)
            return {};
        const char* at =
            textBlocks[size_t(place >> kTextBlockBits)].as<char>() + (place & (kBlockBytes - 1));
        if (cell & kWide)
            return QStringView(reinterpret_cast<const char16_t*>(at), qsizetype(length));
        return QLatin1StringView(at, qsizetype(length));
    }
};

RowTable::RowTable(int columns) {
    // Making the Store here means that a table built with a column count always has one, even with
    // no rows.
    setColumnCount(columns);
}

int RowTable::columnCount() const {
    // A default-built table has no Store until its first change.
    return d_ ? d_->columns : 0;
}

void RowTable::setColumnCount(int columns) {
    // The column count splits the flat sequence of cells into rows, so changing it once cells
    // exist would regroup them.
    Q_ASSERT(!d_ || d_->cells == 0);
    writable().columns = columns;
}

qsizetype RowTable::rowCount() const {
    // Zero columns gives zero rows instead of a division by zero.
    return d_ && d_->columns > 0 ? d_->cells / d_->columns : 0;
}

// Gives a Store that only this table may change: it is made on first use, or rebuilt when other
// copies hold the current one.
RowTable::Store& RowTable::writable() {
    if (!d_) {
        d_ = std::make_shared<Store>();
    } else if (d_.use_count() > 1) {
        // Shared: the appending copy takes its own cells and texts.
        const std::shared_ptr<Store> shared = std::move(d_);
        d_ = std::make_shared<Store>();
        d_->columns = shared->columns;
        // reals and others are copied whole and in order, so the indices held in non-text cells
        // still reach the same values.
        d_->reals = shared->reals;
        d_->others = shared->others;
        for (qsizetype i = 0; i < shared->cells; ++i) {
            const Cell c = shared->at(i);
            // A text cell holds a place in the old Store's text blocks or longTexts, so each text
            // is copied again and gets a new place. Every other cell is copied word for word.
            d_->add(Kind(c & kKindMask) == Kind::Text ? d_->text(shared->textOf(c).toString()) : c);
        }
    }
    return *d_;
}

void RowTable::append(Cell cell) {
    writable().add(cell);
}

void RowTable::appendNull() {
    append(quint64(Kind::Null));
}

void RowTable::appendText(QStringView text) {
    Store& store = writable();
    // text() must run before add(), because it places the chars and yields the cell.
    store.add(store.text(text));
}

void RowTable::appendValue(const QVariant& value) {
    // A null QVariant of any type becomes a Null cell, so its type is not kept.
    if (value.isNull()) {
        appendNull();
        return;
    }
    Store& store = writable();
    switch (value.typeId()) {
    case QMetaType::QString:
        store.add(store.text(*static_cast<const QString*>(value.constData())));
        return;
    case QMetaType::Int:
    case QMetaType::LongLong: {
        const qint64 number = value.typeId() == QMetaType::Int
                                  ? *static_cast<const int*>(value.constData())
                                  : *static_cast<const qlonglong*>(value.constData());
        // The inline range is -2^60 to 2^60-1, the 61 bits above the kind. Every int fits, so only
        // large qlonglong values go aside.
        if (number >= -kMostInline - 1 && number <= kMostInline) {
            const Kind kind = value.typeId() == QMetaType::Int ? Kind::Int : Kind::LongLong;
            // Shifting left by 3 keeps the two's-complement bits: -5 is stored as (-5 << 3) | 2.
            store.add(quint64(kind) | (quint64(number) << kKindBits));
        } else {
            store.others.push_back(value);
            // Kept aside in others under tag 6. value() returns the stored QVariant for it, and
            // kind() reports it as LongLong.
            store.add(kLargeNumber | (quint64(store.others.size() - 1) << kKindBits));
        }
        return;
    }
    case QMetaType::Double:
        // A double needs all 64 bits, so it goes to reals and the cell keeps its index.
        store.reals.push_back(value.toDouble());
        store.add(quint64(Kind::Real) | (quint64(store.reals.size() - 1) << kKindBits));
        return;
    default:
        break;
    }
    // Any other type is kept as the QVariant itself, and the cell holds its index in others.
    store.others.push_back(value);
    store.add(quint64(Kind::Other) | (quint64(store.others.size() - 1) << kKindBits));
}

void RowTable::appendRow(const QVariantList& cells) {
    // Rows are not delimited in the store, so each row must bring exactly columnCount() cells.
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
    // The column count comes from the first row; an empty list gives a table with zero columns and
    // no rows.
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

RowTable::Cell RowTable::cell(qsizetype row, int column) const {
    Q_ASSERT(d_ && row >= 0 && row < rowCount() && column >= 0 && column < d_->columns);
    // Cells are stored row after row: row 2, column 1 of a 4-column table is cell 9.
    return d_->at(row * d_->columns + column);
}

RowTable::Kind RowTable::kind(qsizetype row, int column) const {
    const quint64 tag = cell(row, column) & kKindMask;
    // Tag 6 is not a Kind, so it is mapped to LongLong before the cast.
    return tag == kLargeNumber ? Kind::LongLong : Kind(tag);
}

bool RowTable::isNumber(qsizetype row, int column) const {
    const Kind k = kind(row, column);
    return k == Kind::Int || k == Kind::LongLong || k == Kind::Real;
}

QAnyStringView RowTable::textView(qsizetype row, int column) const {
    const Cell c = cell(row, column);
    return Kind(c & kKindMask) == Kind::Text ? d_->textOf(c) : QAnyStringView();
}

void RowTable::appendTo(QString& out, QAnyStringView text) {
    // visit calls the lambda with the view's concrete type. The views this table makes are Latin-1
    // and UTF-16, and both are appended directly.
    text.visit([&out](auto view) {
        if constexpr (std::is_same_v<decltype(view), QUtf8StringView>)
            out += view.toString(); // never made here
        else
            out.append(view);
    });
}

QVariant RowTable::value(qsizetype row, int column) const {
    const Cell c = cell(row, column);
    // Arithmetic shift: negative numbers keep their sign.
    const qint64 number = qint64(c) >> kKindBits;
    // The large-number tag is handled before the switch because it is not a Kind enumerator.
    if ((c & kKindMask) == kLargeNumber)
        return d_->others[size_t(c >> kKindBits)];
    switch (Kind(c & kKindMask)) {
    case Kind::Null:
        return {};
    case Kind::Text: {
        const QAnyStringView text = d_->textOf(c);
        // An empty text cell returns a non-null empty QString, which keeps it apart from a Null
        // cell and its invalid QVariant.
        return text.isEmpty() ? QString(QLatin1String("")) : text.toString();
    }
    case Kind::Int:
        // Example: the cell (-5 << 3) | 2 gives a number of -5 and returns int -5.
        return int(number);
    case Kind::LongLong:
        return qlonglong(number);
    case Kind::Real:
        return d_->reals[size_t(c >> kKindBits)];
    case Kind::Other:
        return d_->others[size_t(c >> kKindBits)];
    }
    return {};
}

QString RowTable::text(qsizetype row, int column) const {
    switch (kind(row, column)) {
    case Kind::Null:
        return {};
    case Kind::Text:
        return textView(row, column).toString();
    default:
        // Numbers and other values are converted through QVariant::toString().
        return value(row, column).toString();
    }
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
