#pragma once

#include "dialogs.h"

#include <QApplication>
#include <QRect>
#include <QTreeView>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

// Positions are given in twips (1/1440 inch): 15 twips per pixel at 96 dpi.
int Twips(int twips);
QRect TwipsRect(int left, int top, int width, int height);
int ToTwips(int pixels);

// The screens' font: their positions are laid out for captions in a small
// 8-point font; a condensed face, where the system has one, keeps the longer
// captions within their designed width.
void UseScreenFont(QWidget* screen);

// The screen of that class that is open (a top-level window whose unload has
// not run: Descargada() is false), if any.
template <class Screen> Screen* OpenScreen() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (auto* s = qobject_cast<Screen*>(w); s && !s->Descargada())
            return s;
    return nullptr;
}

// Lets fn see every key pressed on screen (or any of its children) before the
// focused control does.
void InstallKeyPreview(QWidget* screen, std::function<void(int key)> fn);

// Sends a Tab key to the focused control (moves on as Tab would).
void SendTab();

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

// The account tree: nodes nested by level, each keyed by one character and
// the code. Holds a model of its own, so large charts fill fast. A node's
// whole text is its tooltip, and the tree scrolls sideways to show it.
class AccountTree : public QTreeView {
    Q_OBJECT
public:
    explicit AccountTree(QWidget* parent = nullptr);
    ~AccountTree() override;

    // Each node shows its text as given.
    void setNodes(std::vector<TreeNode> nodes);
    // Each node shows format(code), two blanks and its name, made only when
    // the node is drawn; the code is the key without its first character.
    void setAccounts(AccountNodes nodes, std::function<QString(const QString& code)> format);
    int nodeCount() const;
    QString keyAt(const QModelIndex& index) const;
    QModelIndex indexOfKey(const QString& key) const;
    // On (the default), every key goes out as keyTyped and the tree itself
    // ignores it; off, the tree browses with the keys as any tree does.
    void setPassKeys(bool pass) { passKeys_ = pass; }

signals:
    void nodeClicked(const QString& key);
    void keyTyped(int key); // any key pressed in the tree (the screen decides)

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    class Model;
    Model* model_;
    bool passKeys_ = true;
};
