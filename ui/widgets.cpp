#include "widgets.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>

namespace {
constexpr int TwipsPerPixel = 15;
} // namespace

int Twips(int twips) {
    return (twips >= 0 ? twips + TwipsPerPixel / 2 : twips - TwipsPerPixel / 2) / TwipsPerPixel;
}

QRect TwipsRect(int left, int top, int width, int height) {
    return QRect(Twips(left), Twips(top), Twips(width), Twips(height));
}

int ToTwips(int pixels) {
    return pixels * TwipsPerPixel;
}

void UseScreenFont(QWidget* screen) {
    QFont letra = screen->font();
    letra.setPointSize(8);
    letra.setStretch(QFont::Condensed);
    screen->setFont(letra);
}

namespace {

// Watches the whole application and hands fn the keys meant for the screen
// or any control inside it. Owned by the screen, so it goes with it.
class KeyPreview : public QObject {
public:
    KeyPreview(QWidget* screen, std::function<void(int)> fn)
        : QObject(screen), screen_(screen), fn_(std::move(fn)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* target = static_cast<QWidget*>(watched);
        if (target != screen_ && !screen_->isAncestorOf(target))
            return false;
        // A key the focused control ignored travels up to its parents; the
        // screen has seen it already.
        QWidget* focus = QApplication::focusWidget();
        if (focus && focus != target && target->isAncestorOf(focus))
            return false;
        // The same key travelling up after fn_ ran a modal dialog: the focus
        // may not be back yet, so tell it by the event itself (keys from the
        // window system carry their time).
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->timestamp() != 0 && key == seen_ && key->timestamp() == seenStamp_)
            return false;
        seen_ = key;
        seenStamp_ = key->timestamp();
        fn_(key->key());
        return false;
    }

private:
    QWidget* screen_;
    std::function<void(int)> fn_;
    const QKeyEvent* seen_ = nullptr;
    quint64 seenStamp_ = 0;
};

} // namespace

void InstallKeyPreview(QWidget* screen, std::function<void(int key)> fn) {
    if (screen && fn)
        new KeyPreview(screen, std::move(fn));
}

void SendTab() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return;
    QCoreApplication::postEvent(
        focus, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")));
    QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Tab,
                                                     Qt::NoModifier, QStringLiteral("\t")));
}

// Room for length characters at the end of the last text block, or in a new one.
char16_t* AccountNodes::place(qsizetype length) {
    if (chars_.empty() || charsLeft_ < length) {
        const qsizetype block = std::max(kCharsPerBlock, length);
        chars_.emplace_back(new char16_t[size_t(block)]);
        next_ = chars_.back().get();
        charsLeft_ = block;
    }
    char16_t* at = next_;
    next_ += length;
    charsLeft_ -= length;
    return at;
}

int AccountNodes::add(const char16_t* text, qsizetype keyLength, qsizetype nameLength, int parent) {
    if (size_ % kNodesPerBlock == 0)
        nodes_.emplace_back(new Node[kNodesPerBlock]);
    nodes_.back()[size_ % kNodesPerBlock] = {text, quint16(keyLength), quint16(nameLength), parent};
    return size_++;
}

int AccountNodes::append(QStringView key, QStringView name, int parent) {
    key = key.left(0xFFFF);
    name = name.left(0xFFFF);
    char16_t* text = place(key.size() + name.size());
    std::copy(key.utf16(), key.utf16() + key.size(), text);
    std::copy(name.utf16(), name.utf16() + name.size(), text + key.size());
    return add(text, key.size(), name.size(), parent);
}

int AccountNodes::append(QChar mark, QStringView code, QStringView name, int parent) {
    code = code.left(0xFFFE);
    name = name.left(0xFFFF);
    char16_t* text = place(1 + code.size() + name.size());
    text[0] = mark.unicode();
    std::copy(code.utf16(), code.utf16() + code.size(), text + 1);
    std::copy(name.utf16(), name.utf16() + name.size(), text + 1 + code.size());
    return add(text, 1 + code.size(), name.size(), parent);
}

// The nodes in one flat list; each node's children are a slice of one shared
// index list, so a chart of any size costs a few integers per node. Texts
// are made only for the nodes on screen.
class AccountTree::Model : public QAbstractItemModel {
public:
    explicit Model(QObject* parent) : QAbstractItemModel(parent) {}

    void setNodes(AccountNodes nodes, std::function<QString(const QString&)> format) {
        beginResetModel();
        nodes_ = std::move(nodes);
        format_ = std::move(format);
        const int n = nodes_.size();
        // Slot 0 holds the top nodes, slot i + 1 the children of node i. A
        // counting sort: slot s is counted at s + 2, so that placing the
        // nodes leaves childStart_[s] at the start of slot s.
        childStart_.assign(size_t(n) + 3, 0);
        for (int i = 0; i < n; ++i) {
            const int p = nodes_.parent(i);
            // A parent must come before its children; any other link makes a top node.
            if (p < -1 || p >= i)
                nodes_.setParent(i, -1);
            ++childStart_[size_t(nodes_.parent(i) + 3)];
        }
        for (size_t s = 1; s < childStart_.size(); ++s)
            childStart_[s] += childStart_[s - 1];
        childList_.assign(size_t(n), 0);
        for (int i = 0; i < n; ++i)
            childList_[size_t(childStart_[size_t(nodes_.parent(i) + 2)]++)] = i;
        childStart_.pop_back();
        row_.assign(size_t(n), 0);
        for (int s = 0; s <= n; ++s)
            for (int k = childStart_[size_t(s)]; k < childStart_[size_t(s) + 1]; ++k)
                row_[size_t(childList_[size_t(k)])] = k - childStart_[size_t(s)];
        byKey_.clear();
        endResetModel();
    }

    int size() const { return nodes_.size(); }
    QString key(int i) const { return nodes_.key(i).toString(); }
    QString text(int i) const {
        if (!format_)
            return nodes_.name(i).toString();
        QString text = format_(nodes_.key(i).mid(1).toString());
        text += QLatin1String("  ");
        text += nodes_.name(i);
        return text;
    }

    QModelIndex indexOfNode(int i) const {
        return (i >= 0 && i < size()) ? createIndex(row_[i], 0, quintptr(i)) : QModelIndex();
    }
    // The key index is built on the first look-up, so a fill pays only for
    // the nesting.
    int nodeOfKey(const QString& key) const {
        if (byKey_.isEmpty() && size() > 0) {
            byKey_.reserve(size());
            for (int i = 0; i < size(); ++i)
                byKey_.insert(nodes_.key(i), i);
        }
        return byKey_.value(QStringView(key), -1);
    }

    QModelIndex index(int row, int column, const QModelIndex& parent) const override {
        if (column != 0 || row < 0)
            return {};
        const int slot = parent.isValid() ? int(parent.internalId()) + 1 : 0;
        if (row >= childStart_[slot + 1] - childStart_[slot])
            return {};
        return createIndex(row, 0, quintptr(childList_[childStart_[slot] + row]));
    }
    QModelIndex parent(const QModelIndex& child) const override {
        if (!child.isValid())
            return {};
        return indexOfNode(nodes_.parent(int(child.internalId())));
    }
    int rowCount(const QModelIndex& parent) const override {
        if (parent.column() > 0 || childStart_.empty())
            return 0;
        const int slot = parent.isValid() ? int(parent.internalId()) + 1 : 0;
        return childStart_[slot + 1] - childStart_[slot];
    }
    int columnCount(const QModelIndex&) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        const int i = int(index.internalId());
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return text(i);
        if (role == Qt::UserRole)
            return key(i);
        return {};
    }

private:
    AccountNodes nodes_;
    std::function<QString(const QString&)> format_;
    std::vector<int> row_;
    std::vector<int> childStart_;
    std::vector<int> childList_;
    mutable QHash<QStringView, int> byKey_; // views into nodes_
};

AccountTree::AccountTree(QWidget* parent) : QTreeView(parent), model_(new Model(this)) {
    setModel(model_);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The column is as wide as the longest text on screen, so a long name
    // scrolls into view sideways instead of being cut at the tree's edge.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(this, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit nodeClicked(keyAt(index));
    });
}

AccountTree::~AccountTree() = default;

void AccountTree::setNodes(std::vector<TreeNode> nodes) {
    AccountNodes compact;
    for (const TreeNode& node : nodes)
        compact.append(node.key, node.text, node.parent);
    model_->setNodes(std::move(compact), {});
}

void AccountTree::setAccounts(AccountNodes nodes,
                              std::function<QString(const QString& code)> format) {
    model_->setNodes(std::move(nodes), std::move(format));
}

int AccountTree::nodeCount() const {
    return model_->size();
}

QString AccountTree::keyAt(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model_)
        return {};
    return model_->key(int(index.internalId()));
}

QModelIndex AccountTree::indexOfKey(const QString& key) const {
    return model_->indexOfNode(model_->nodeOfKey(key));
}

void AccountTree::keyPressEvent(QKeyEvent* e) {
    if (!passKeys_) {
        QTreeView::keyPressEvent(e);
        return;
    }
    emit keyTyped(e->key());
    e->accept();
}
