#include "misc.h"

#include "dialogs.h"
#include "errorreporter.h"
#include "recordset.h"
#include "sessioninfo.h"

#include <QWidget>
#include <algorithm>
#include <vector>

SheetViewer& SheetViewer::instance() {
    static SheetViewer viewer;
    return viewer;
}

// The sheet reads the session's own database: the connection text names the
// same one and is not needed to reach it.
void SheetViewer::ShowSheet(const QString& sql, const QString&, const QString& title,
                            const QVariantList& binds, const QList<SheetColumn>& columns) {
    RecordSet rs;
    SessionInfo::instance().OpenRecordset(sql, rs, RecordSet::Mode::ReadOnly, binds);
    SheetRequest request;
    request.title = title;
    const QList<FieldInfo> fields = rs.fields();
    std::vector<const SheetColumn*> shown;
    for (const FieldInfo& field : fields) {
        const SheetColumn* column = nullptr;
        for (const SheetColumn& c : columns)
            if (c.name.compare(field.name, Qt::CaseInsensitive) == 0)
                column = &c;
        shown.push_back(column);
        request.columns << (column && !column->caption.isEmpty() ? column->caption : field.name);
        if (column && column->kind == SheetColumn::Kind::Code)
            request.columns << request.columns.back() + QStringLiteral(" con formato");
    }
    // The rows read are the sheet's own, changed in place: a long listing
    // is held once, not read into the set and copied again.
    request.rows = rs.takeRows();
    const int count = int(fields.size());
    for (QVariantList& row : request.rows) {
        // Backwards, so that a code's formatted column goes in after it.
        for (int c = std::min(count, int(row.size())) - 1; c >= 0; --c) {
            const SheetColumn* column = shown[size_t(c)];
            if (!column || column->kind == SheetColumn::Kind::Text)
                continue;
            QVariant& value = row[c];
            if (column->kind == SheetColumn::Kind::Flag) {
                // One shared text for every cell.
                static const QVariant si(QStringLiteral("Sí")), no(QStringLiteral("No"));
                value = value.isNull() ? QVariant() : value.toInt() != 0 ? si : no;
            } else {
                const QString code = value.toString().trimmed();
                value = code;
                row.insert(c + 1, column->format ? column->format(code) : code);
            }
        }
    }
    Dialogs::get().sheet(request);
}

WindowTools& WindowTools::instance() {
    static WindowTools tools;
    return tools;
}

// A screen without a title of its own takes the program's.
void WindowTools::PrepareWindow(QWidget* screen) {
    if (screen && screen->isWindow() && screen->windowTitle().isEmpty())
        screen->setWindowTitle(ApplicationTitle());
}

FolderInfo& FolderInfo::instance() {
    static FolderInfo info;
    return info;
}
