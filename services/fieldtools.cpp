#include "fieldtools.h"

#include "errorreporter.h"
#include "fieldbox.h"
#include "recordset.h"
#include "sessioninfo.h"

#include <QApplication>
#include <QMetaType>
#include <algorithm>

FieldTools& FieldTools::instance() {
    static FieldTools tools;
    return tools;
}

int FieldTools::FieldIndex(const QString& column, const std::vector<FieldBox*>& boxes) const {
    const QString wanted = column.trimmed();
    for (size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i] && boxes[i]->dataField().trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool FieldTools::IsMoveKey(int key) const {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

// Walks the focus chain of the focused control's window to the next (or
// previous) control that takes the focus by Tab.
void FieldTools::MoveFocus(int key) const {
    QWidget* current = QApplication::focusWidget();
    if (!current || !IsMoveKey(key))
        return;
    const bool back = key == Qt::Key_Backtab || key == Qt::Key_Up;
    QWidget* window = current->window();
    QWidget* candidate = current;
    for (;;) {
        candidate = back ? candidate->previousInFocusChain() : candidate->nextInFocusChain();
        if (!candidate || candidate == current)
            return;
        if (candidate->window() == window && (candidate->focusPolicy() & Qt::TabFocus) &&
            candidate->isEnabled() && candidate->isVisibleTo(window) && !candidate->focusProxy())
            break;
    }
    candidate->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

void FieldTools::ClearForm(QWidget* screen, int mode) const {
    if (!screen)
        return;
    const QList<FieldBox*> boxes = screen->findChildren<FieldBox*>();
    ClearForm(std::vector<FieldBox*>(boxes.begin(), boxes.end()), mode);
}

void FieldTools::ClearForm(const std::vector<FieldBox*>& boxes, int mode) const {
    // An empty box is left alone: clearing it would lay its text out again
    // for nothing, and screens clear after every save.
    for (size_t i = mode == 1 ? 1 : 0; i < boxes.size(); ++i)
        if (boxes[i] && !boxes[i]->text().isEmpty())
            boxes[i]->clear();
}

// A text column's defined size becomes the box's maximum length, unless the
// box was designed with a smaller one; other columns leave the box as it is.
// The sizes of a table are read once per connection (screens reset often).
void FieldTools::SizeFields(const std::vector<FieldBox*>& boxes, const QString& table) const {
    auto& db = SessionInfo::instance().Connection();
    const QString name = CheckedName(table);
    const QString id = db.database().connectionName() + u'/' + name.toLower();
    auto sizes = sizes_.constFind(id);
    if (sizes == sizes_.constEnd()) {
        RecordSet rs;
        rs.open(db, QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(db.dialect().name(name)));
        QHash<QString, int> read;
        for (const FieldInfo& field : rs.fields())
            if (field.type == QMetaType::QString && field.size > 0)
                read.insert(field.name.toLower(), field.size);
        sizes = sizes_.insert(id, read);
    }
    for (FieldBox* box : boxes) {
        const int size = box ? sizes->value(box->dataField().trimmed().toLower(), -1) : -1;
        if (size > 0)
            box->setMaxLength(std::min(box->maxLength(), size));
    }
}

void FieldTools::ShowFields(const std::vector<FieldBox*>& boxes, const RecordSet& rs) const {
    for (FieldBox* box : boxes) {
        const QString column = box ? box->dataField().trimmed() : QString();
        if (column.isEmpty() || !rs.hasField(column))
            continue;
        box->setText(ErrorReporter::instance().NullToEmpty(rs.value(column)));
    }
}

QChar FieldTools::DecimalSeparator() const {
    return u',';
}

int FieldTools::FilterKey(QWidget*, int key) const {
    constexpr int Backspace = 8, Tab = 9, Enter = 13, Escape = 27, Delete = 127;
    if (key == Backspace || key == Tab || key == Enter || key == Escape)
        return key;
    if ((key >= 0 && key < 32) || key == Delete)
        return 0;
    return key;
}
