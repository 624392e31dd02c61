#pragma once

#include "dialogs.h"

#include <QTreeView>
#include <functional>
#include <memory>
#include <vector>

// The nodes of an account tree: each node's key (one character and the
// code) and name, and the index of its parent (-1 at the top; a parent comes
// before its children). Texts and nodes are kept in blocks that never move,
// so a chart of unknown size is read without copying what is already kept,
// at a few bytes per node beyond its texts.
class AccountNodes {
public:
    // Appends a node; answers its index. Texts longer than 65,535 characters are cut.
    int append(QStringView key, QStringView name, int parent = -1);
    // The same, the key being mark followed by code.
    int append(QChar mark, QStringView code, QStringView name, int parent = -1);
    // Drops the nodes from index size on (their texts' room is not reused).
    void truncate(int size);
    int size() const { return size_; }
    QStringView key(int i) const {
        const Node& n = node(i);
        return QStringView(n.text, n.keyLength);
    }
    QStringView name(int i) const {
        const Node& n = node(i);
        return QStringView(n.text + n.keyLength, n.nameLength);
    }
    int parent(int i) const { return node(i).parent; }
    void setParent(int i, int parent) { node(i).parent = parent; }

private:
    static constexpr int kNodesPerBlock = 4096;
    static constexpr qsizetype kCharsPerBlock = 32768;
    struct Node {
        const char16_t* text; // key, then name
        quint16 keyLength;
        quint16 nameLength;
        int parent;
    };
    Node& node(int i) { return nodes_[size_t(i / kNodesPerBlock)][i % kNodesPerBlock]; }
    const Node& node(int i) const { return nodes_[size_t(i / kNodesPerBlock)][i % kNodesPerBlock]; }
    char16_t* place(qsizetype length);
    int add(const char16_t* text, qsizetype keyLength, qsizetype nameLength, int parent);

    std::vector<std::unique_ptr<char16_t[]>> chars_;
    char16_t* next_ = nullptr; // free room of the last text block
    qsizetype charsLeft_ = 0;
    std::vector<std::unique_ptr<Node[]>> nodes_;
    int size_ = 0;
};

// Reads the branch below a node whose branch was left unread: appends every
// account below code to nodes, in code order, each nested under its parent
// (the node itself being index top). False when it could not be read; the
// appended nodes are then dropped and the branch stays unread.
using BranchReader = std::function<bool(const QString& code, AccountNodes& nodes, int top)>;

// The account tree: nodes nested by code prefix, siblings in key order,
// each keyed by one character and the code. Holds a model of its own, so
// large charts fill fast, and a node's branch may be left unread until the
// node is first opened or looked for. A node's whole text is its tooltip,
// and the tree scrolls sideways to show it.
class AccountTree : public QTreeView {
    Q_OBJECT
public:
    explicit AccountTree(QWidget* parent = nullptr);
    ~AccountTree() override;

    // Each node shows its text as given.
    void setNodes(std::vector<TreeNode> nodes);
    // Each node shows format(code), two blanks and its name, made only when
    // the node is drawn; the code is the key without its first character.
    // The nodes listed in unread have a branch that read gives when needed.
    void setAccounts(AccountNodes nodes, std::function<QString(const QString& code)> format,
                     std::vector<int> unread = {}, BranchReader read = {});
    // Every node of the tree, its unread branches read first.
    int nodeCount();
    QString keyAt(const QModelIndex& index) const;
    // The node of that key, reading the branches on its way.
    QModelIndex indexOfKey(const QString& key);
    // Reads every unread branch, then opens every node.
    void expandAllNodes();
    // Closes every node; the current node stays current.
    void collapseAllNodes();
    // On (the default), every key goes out as keyTyped and the tree itself
    // ignores it; off, the tree browses with the keys as any tree does.
    void setPassKeys(bool pass) { passKeys_ = pass; }

signals:
    void nodeClicked(const QString& key);
    void keyTyped(int key); // any key pressed in the tree (the screen decides)
    // The operator moved to another node with the keys (the tree browsing).
    void currentMoved(const QString& key);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    class Model;
    Model* model_;
    bool passKeys_ = true;
};
