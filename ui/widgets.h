#pragma once

#include "dialogs.h"

#include <QRect>
#include <QTreeView>
#include <functional>
#include <vector>

class QWidget;

// Positions are given in twips (1/1440 inch): 15 twips per pixel at 96 dpi.
int Twips(int twips);
QRect TwipsRect(int left, int top, int width, int height);
int ToTwips(int pixels);

// Lets fn see every key pressed on screen (or any of its children) before the
// focused control does.
void InstallKeyPreview(QWidget* screen, std::function<void(int key)> fn);

// Sends a Tab key to the focused control (moves on as Tab would).
void SendTab();

// The account tree: nodes nested by level, each keyed by one character and
// the code. Holds a model of its own, so large charts fill fast.
class AccountTree : public QTreeView {
    Q_OBJECT
public:
    explicit AccountTree(QWidget* parent = nullptr);
    ~AccountTree() override;

    void setNodes(std::vector<TreeNode> nodes);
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
