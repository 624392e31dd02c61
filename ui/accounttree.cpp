#include "accounttree.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>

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
    if (size_ % kNodesPerBlock == 0 && size_t(size_ / kNodesPerBlock) == nodes_.size())
        nodes_.emplace_back(new Node[kNodesPerBlock]);
    node(size_) = {text, quint16(keyLength), quint16(nameLength), parent};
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

void AccountNodes::truncate(int size) {
    size_ = std::clamp(size, 0, size_);
}

// The nodes in one flat list; each node's children are a slice of one shared
// index list, so a chart of any size costs a few integers per node. Texts
// are made only for the nodes on screen. Slot 0 stands for the top level,
// slot i + 1 for node i. A branch read later is appended to the same lists.
class AccountTree::Model : public QAbstractItemModel {
public:
    explicit Model(QObject* parent) : QAbstractItemModel(parent) {}

    void setNodes(AccountNodes nodes, std::function<QString(const QString&)> format,
                  std::vector<int> unread, BranchReader read) {
        beginResetModel();
        nodes_ = std::move(nodes);
        format_ = std::move(format);
        read_ = std::move(read);
        row_.clear();
        childStart_.assign(1, -1);
        childCount_.assign(1, 0);
        childList_.clear();
        unread_.clear();
        adopt(0, -1);
        for (int i : unread)
            if (i >= 0 && i < nodes_.size() && read_)
                unread_[size_t(i)] = kUnread;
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
        return (i >= 0 && i < size()) ? createIndex(row_[size_t(i)], 0, quintptr(i))
                                      : QModelIndex();
    }

    // Siblings come in key order and a node's key begins every key below
    // it, so a few comparisons per level find a key, reading only the
    // branches on its way.
    int nodeOfKey(QStringView key) {
        size_t slot = 0;
        for (;;) {
            const auto first = childList_.begin() + std::max(childStart_[slot], 0);
            const auto last = first + childCount_[slot];
            const auto after = std::upper_bound(
                first, last, key, [this](QStringView k, int node) { return k < nodes_.key(node); });
            if (after == first)
                return -1;
            const int node = *(after - 1);
            const QStringView found = nodes_.key(node);
            if (found == key)
                return node;
            if (!key.startsWith(found) || !readBranch(node))
                return -1;
            slot = size_t(node) + 1;
        }
    }

    bool readBranch(int node) {
        if (unread_[size_t(node)] == kRead)
            return true;
        const int from = nodes_.size();
        if (!read_(nodes_.key(node).mid(1).toString(), nodes_, node)) {
            nodes_.truncate(from);
            unread_[size_t(node)] = kFailed;
            return false;
        }
        int children = 0;
        for (int i = from; i < nodes_.size(); ++i)
            children += nodes_.parent(i) == node ? 1 : 0;
        if (children > 0)
            beginInsertRows(indexOfNode(node), 0, children - 1);
        adopt(from, node);
        unread_[size_t(node)] = kRead;
        if (children > 0)
            endInsertRows();
        return true;
    }

    // The view lays out an open node's rows again and again: a branch that
    // failed is tried again only once its node has been closed.
    void closed(const QModelIndex& index) {
        if (index.isValid() && unread_[index.internalId()] == kFailed)
            unread_[index.internalId()] = kUnread;
    }

    // Every node closed at once: the view drops what it kept of the open
    // nodes in one go instead of one node at a time. A failed branch is read
    // again when next opened.
    void closeAll() {
        beginResetModel();
        std::replace(unread_.begin(), unread_.end(), char(kFailed), char(kUnread));
        endResetModel();
    }

    void readAll() {
        // Only top nodes are left unread, and a branch read leaves nothing below unread.
        for (int i = 0; i < size(); ++i)
            if (unread_[size_t(i)] != kRead)
                readBranch(i);
    }

    QModelIndex index(int row, int column, const QModelIndex& parent) const override {
        const size_t slot = slotOf(parent);
        if (column != 0 || row < 0 || row >= childCount_[slot])
            return {};
        return createIndex(row, 0, quintptr(childList_[size_t(childStart_[slot] + row)]));
    }
    QModelIndex parent(const QModelIndex& child) const override {
        if (!child.isValid())
            return {};
        return indexOfNode(nodes_.parent(int(child.internalId())));
    }
    int rowCount(const QModelIndex& parent) const override {
        return parent.column() > 0 ? 0 : childCount_[slotOf(parent)];
    }
    int columnCount(const QModelIndex&) const override { return 1; }
    bool hasChildren(const QModelIndex& parent) const override {
        return rowCount(parent) > 0 || (parent.isValid() && unread_[parent.internalId()] != kRead);
    }
    // A node known to have no children says so: the view then keeps nothing
    // for it when every node is opened.
    // (The base class would look the index's parent up for every node the
    // view lays out; the model's own indexes need no such check.)
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        if (childCount_[slotOf(index)] == 0 && unread_[index.internalId()] == kRead)
            flags |= Qt::ItemNeverHasChildren;
        return flags;
    }
    bool canFetchMore(const QModelIndex& parent) const override {
        return parent.isValid() && unread_[parent.internalId()] == kUnread;
    }
    void fetchMore(const QModelIndex& parent) override {
        if (parent.isValid())
            readBranch(int(parent.internalId()));
    }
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
    enum : char { kRead, kUnread, kFailed };

    static size_t slotOf(const QModelIndex& parent) {
        return parent.isValid() ? size_t(parent.internalId()) + 1 : 0;
    }

    // Takes in the nodes from index from on. Each parent gets all its
    // children in one call; a parent link that does not point back hangs the
    // node on top instead (at the top level, or below the branch's node).
    void adopt(int from, int top) {
        const int n = nodes_.size();
        row_.resize(size_t(n));
        unread_.resize(size_t(n), 0);
        childStart_.resize(size_t(n) + 1, -1);
        childCount_.resize(size_t(n) + 1, 0);
        for (int i = from; i < n; ++i) {
            const int p = nodes_.parent(i);
            if (p != top && (p < from || p >= i))
                nodes_.setParent(i, top);
            ++childCount_[size_t(nodes_.parent(i) + 1)];
        }
        // Each parent's children take one slice of the list, in the order
        // they come. The parents are top and the new nodes: counted apart,
        // a branch read costs its own size, not the tree's.
        std::vector<int> placed(size_t(n - from) + 1, 0);
        for (int i = from; i < n; ++i) {
            const int p = nodes_.parent(i);
            const size_t slot = size_t(p + 1);
            if (childStart_[slot] < 0) {
                childStart_[slot] = int(childList_.size());
                childList_.resize(childList_.size() + size_t(childCount_[slot]));
            }
            row_[size_t(i)] = placed[p == top ? 0 : size_t(p - from) + 1]++;
            childList_[size_t(childStart_[slot] + row_[size_t(i)])] = i;
        }
    }

    AccountNodes nodes_;
    std::function<QString(const QString&)> format_;
    BranchReader read_;
    std::vector<int> row_;            // each node's row under its parent
    std::vector<int> childStart_{-1}; // by slot: first child in childList_, -1 for none
    std::vector<int> childCount_{0};  // by slot
    std::vector<int> childList_;
    std::vector<char> unread_; // by node: whether its branch is still to be read
};

AccountTree::AccountTree(QWidget* parent) : QTreeView(parent), model_(new Model(this)) {
    setModel(model_);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Six levels deep, a narrow step leaves room for the codes and names.
    setIndentation(std::min(indentation(), 14));
    // The column is as wide as the longest text on screen, so a long name
    // scrolls into view sideways instead of being cut at the tree's edge.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Measured over the rows on screen only: an opened chart would otherwise
    // have a thousand rows shaped again at every change of its layout.
    header()->setResizeContentsPrecision(0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { model_->closed(index); });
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
    model_->setNodes(std::move(compact), {}, {}, {});
}

void AccountTree::setAccounts(AccountNodes nodes,
                              std::function<QString(const QString& code)> format,
                              std::vector<int> unread, BranchReader read) {
    model_->setNodes(std::move(nodes), std::move(format), std::move(unread), std::move(read));
}

int AccountTree::nodeCount() {
    model_->readAll();
    return model_->size();
}

QString AccountTree::keyAt(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model_)
        return {};
    return model_->key(int(index.internalId()));
}

QModelIndex AccountTree::indexOfKey(const QString& key) {
    return model_->indexOfNode(model_->nodeOfKey(key));
}

void AccountTree::expandAllNodes() {
    model_->readAll();
    expandAll();
}

void AccountTree::collapseAllNodes() {
    const QString current = keyAt(currentIndex());
    model_->closeAll();
    if (current.isEmpty())
        return;
    // The current node stays current, inside its closed branch: moving to it
    // must not open the branch again.
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    setCurrentIndex(model_->indexOfNode(model_->nodeOfKey(current)));
    setAutoScroll(scrolls);
}

void AccountTree::keyPressEvent(QKeyEvent* e) {
    if (!passKeys_) {
        // "*" opens the whole branch below the current node: read it first.
        if (e->key() == Qt::Key_Asterisk && currentIndex().isValid())
            model_->fetchMore(currentIndex());
        const QPersistentModelIndex before = currentIndex();
        QTreeView::keyPressEvent(e);
        if (currentIndex().isValid() && currentIndex() != before)
            emit currentMoved(keyAt(currentIndex()));
        return;
    }
    emit keyTyped(e->key());
    e->accept();
}
