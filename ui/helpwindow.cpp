/*
 * Shows the user guide, a Markdown file, in a top-level window that deletes itself when closed.
 * load reads a file only when its path differs from the one last loaded. A failed read leaves a
 * notice in the browser and forgets the path, so the next call tries again. showSection then looks
 * for a heading whose trimmed text matches and scrolls so it sits at the top of the view.
 */
#include "helpwindow.h"
#include <algorithm>

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Guía del usuario"));
    browser_ = new QTextBrowser(this);
    browser_->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(900, 700);
}

bool HelpWindow::load(const QString& guide) {
    // The path already loaded is not read again, so the document is not rebuilt.
    if (guide == guide_)
        return true;
    QFile file(guide);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        browser_->setPlainText(QStringLiteral("No se encuentra la guía del usuario en %1 (%2).")
                                   .arg(QDir::toNativeSeparators(guide), file.errorString()));
        // Cleared so that any later load, this path included, reads the file again instead of
        // returning true early.
        guide_.clear();
        return false;
    }
    // Pictures are named relative to the guide's own folder.
    browser_->document()->setBaseUrl(
        QUrl::fromLocalFile(QFileInfo(guide).absolutePath() + QLatin1Char('/')));
    browser_->setSearchPaths({QFileInfo(guide).absolutePath()});
    browser_->setMarkdown(QString::fromUtf8(file.readAll()));
    guide_ = guide;
    return true;
}

bool HelpWindow::showSection(const QString& section) {
    QScrollBar* bar = browser_->verticalScrollBar();
    if (section.isEmpty()) {
        bar->setValue(0);
        return true;
    }
    QTextDocument* document = browser_->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 0 ||
            block.text().trimmed().compare(section, Qt::CaseInsensitive) != 0)
            continue;
        QTextCursor cursor(block);
        browser_->setTextCursor(cursor);
        // The heading at the top of the view, not only somewhere in it.
        const int top = int(document->documentLayout()->blockBoundingRect(block).top());
        // Clamped to the scroll range: a heading near the end cannot go higher than the last page
        // allows, so it then shows lower down.
        bar->setValue(std::min(top, bar->maximum()));
        return true;
    }
    return false;
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
