#include "misc.h"

#include "dialogs.h"
#include "errorreporter.h"
#include "recordset.h"
#include "sessioninfo.h"

#include <QWidget>
#include <vector>

SheetViewer& SheetViewer::instance() {
    static SheetViewer viewer;
    return viewer;
}

// The sheet reads the session's own database: the connection text names the
// same one and is not needed to reach it.
void SheetViewer::ShowSheet(const QString& sql, const QString&, const QString& title,
                            const QVariantList& binds, const QList<SheetColumn>& columns) {
    SheetRequest request;
    request.title = title;
    std::vector<const SheetColumn*> shown;
    auto fields = [&](const QList<FieldInfo>& read) {
        for (const FieldInfo& field : read) {
            const SheetColumn* column = nullptr;
            for (const SheetColumn& c : columns)
                if (c.name.compare(field.name, Qt::CaseInsensitive) == 0)
                    column = &c;
            shown.push_back(column);
            request.columns << (column && !column->caption.isEmpty() ? column->caption
                                                                     : field.name);
            if (column && column->kind == SheetColumn::Kind::Code)
                request.columns << request.columns.back() + QStringLiteral(" con formato");
        }
        request.rows.setColumnCount(int(request.columns.size()));
    };
    // Each cell is written once, as the sheet shows it, into the sheet's
    // rows: a long listing is held once, densely, not kept by the read and
    // copied again.
    auto row = [&](const QVariantList& values) {
        for (qsizetype c = 0; c < values.size(); ++c) {
            const QVariant& value = values.at(c);
            const SheetColumn* column = shown[size_t(c)];
            if (!column || column->kind == SheetColumn::Kind::Text) {
                request.rows.appendValue(value);
            } else if (column->kind == SheetColumn::Kind::Flag) {
                if (value.isNull())
                    request.rows.appendNull();
                else
                    request.rows.appendText(value.toInt() != 0 ? u"Sí" : u"No");
            } else {
                const QString code = value.toString().trimmed();
                request.rows.appendText(code);
                request.rows.appendText(column->format ? column->format(code) : code);
            }
        }
    };
    RecordSet::forEachRow(SessionInfo::instance().Connection(), sql, binds, fields, row);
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
