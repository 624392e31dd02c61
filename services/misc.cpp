#include "misc.h"

#include "dialogs.h"
#include "errorreporter.h"
#include "recordset.h"
#include "sessioninfo.h"

#include <QWidget>

SheetViewer& SheetViewer::instance() {
    static SheetViewer viewer;
    return viewer;
}

// The sheet reads the session's own database: the connection text names the
// same one and is not needed to reach it.
void SheetViewer::ShowSheet(const QString& sql, const QString&, const QString& title,
                            const QVariantList& binds) {
    RecordSet rs;
    SessionInfo::instance().OpenRecordset(sql, rs, RecordSet::Mode::ReadOnly, binds);
    SheetRequest request;
    request.title = title;
    const QList<FieldInfo> fields = rs.fields();
    for (const FieldInfo& field : fields)
        request.columns << field.name;
    request.rows.reserve(rs.recordCount());
    const int columns = int(fields.size());
    for (; !rs.eof(); rs.moveNext()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << rs.value(c);
        request.rows << row;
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
