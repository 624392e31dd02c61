#include "widgets.h"

#include <QAbstractItemModel>
#include <QApplication>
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

// The nodes in one flat list; each node's children are a slice of one shared
// index list, so a chart of any size costs a few integers per node.
class AccountTree::Model : public QAbstractItemModel {
public:
    explicit Model(QObject* parent) : QAbstractItemModel(parent) {}

    void setNodes(std::vector<TreeNode> nodes) {
        beginResetModel();
        nodes_ = std::move(nodes);
        const int n = int(nodes_.size());
        parent_.assign(n, -1);
        row_.assign(n, 0);
        // Slot 0 holds the top nodes, slot i + 1 the children of node i.
        childStart_.assign(n + 2, 0);
        for (int i = 0; i < n; ++i) {
            const int p = nodes_[i].parent;
            // A parent must come before its children; any other link makes a top node.
            parent_[i] = (p >= 0 && p < i) ? p : -1;
            ++childStart_[parent_[i] + 2];
        }
        for (int s = 1; s < n + 2; ++s)
            childStart_[s] += childStart_[s - 1];
        childList_.assign(n, 0);
        std::vector<int> fill(childStart_.begin(), childStart_.end() - 1);
        for (int i = 0; i < n; ++i) {
            const int slot = parent_[i] + 1;
            row_[i] = fill[slot] - childStart_[slot];
            childList_[fill[slot]++] = i;
        }
        byKey_.clear();
        endResetModel();
    }

    int size() const { return int(nodes_.size()); }
    const TreeNode& node(int i) const { return nodes_[i]; }

    QModelIndex indexOfNode(int i) const {
        return (i >= 0 && i < size()) ? createIndex(row_[i], 0, quintptr(i)) : QModelIndex();
    }
    // The key index is built on the first look-up, so a fill pays only for
    // the nesting.
    int nodeOfKey(const QString& key) const {
        if (byKey_.isEmpty() && !nodes_.empty()) {
            byKey_.reserve(qsizetype(nodes_.size()));
            for (int i = 0; i < int(nodes_.size()); ++i)
                byKey_.insert(nodes_[i].key, i);
        }
        return byKey_.value(key, -1);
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
        return indexOfNode(parent_[int(child.internalId())]);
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
        const TreeNode& n = nodes_[int(index.internalId())];
        if (role == Qt::DisplayRole)
            return n.text;
        if (role == Qt::UserRole)
            return n.key;
        return {};
    }

private:
    std::vector<TreeNode> nodes_;
    std::vector<int> parent_;
    std::vector<int> row_;
    std::vector<int> childStart_;
    std::vector<int> childList_;
    mutable QHash<QString, int> byKey_;
};

AccountTree::AccountTree(QWidget* parent) : QTreeView(parent), model_(new Model(this)) {
    setModel(model_);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit nodeClicked(keyAt(index));
    });
}

AccountTree::~AccountTree() = default;

void AccountTree::setNodes(std::vector<TreeNode> nodes) {
    model_->setNodes(std::move(nodes));
}

int AccountTree::nodeCount() const {
    return model_->size();
}

QString AccountTree::keyAt(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model_)
        return {};
    return model_->node(int(index.internalId())).key;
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
