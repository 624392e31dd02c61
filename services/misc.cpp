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

namespace {

using Shown = SheetRequest::Shown;

QVariant FlagText(const QVariant& flag) {
    if (flag.isNull())
        return {};
    return flag.toInt() != 0 ? QStringLiteral("Sí") : QStringLiteral("No");
}

// A code shown with its separators (as held when there is no format).
std::function<QVariant(const QVariant&)>
Formatted(const std::function<QString(const QString&)>& format) {
    if (!format)
        return {};
    return [format](const QVariant& code) {
        return code.isNull() ? QVariant() : QVariant(format(code.toString()));
    };
}

} // namespace

// The sheet reads the session's own database: the connection text names the
// same one and is not needed to reach it.
void SheetViewer::ShowSheet(const QString& sql, const QString&, const QString& title,
                            const QVariantList& binds, const QList<SheetColumn>& columns) {
    SheetRequest request;
    request.title = title;
    std::vector<const SheetColumn*> read;
    auto fields = [&](const QList<FieldInfo>& infos) {
        for (const FieldInfo& field : infos) {
            const SheetColumn* column = nullptr;
            for (const SheetColumn& c : columns)
                if (c.name.compare(field.name, Qt::CaseInsensitive) == 0)
                    column = &c;
            const int held = int(read.size());
            read.push_back(column);
            request.columns << (column && !column->caption.isEmpty() ? column->caption
                                                                     : field.name);
            switch (column ? column->kind : SheetColumn::Kind::Text) {
            case SheetColumn::Kind::Text:
                request.shown << Shown{held, {}};
                break;
            case SheetColumn::Kind::Flag:
                request.shown << Shown{held, FlagText};
                break;
            case SheetColumn::Kind::Code:
                // The code as held, then with its separators, made when shown
                // (they keep the codes' order).
                request.columns << request.columns.back() + QStringLiteral(" con formato");
                request.shown << Shown{held, {}} << Shown{held, Formatted(column->format)};
                break;
            }
        }
        request.rows.setColumnCount(int(read.size()));
    };
    // Each value is held once, densely, as read: a long listing is not kept
    // by the read and copied again, and what a column makes of it (a flag's
    // "Sí", a code's separators) is made only when shown.
    auto row = [&](const QVariantList& values) {
        for (qsizetype c = 0; c < values.size(); ++c) {
            const QVariant& value = values.at(c);
            const SheetColumn* column = read[size_t(c)];
            if (!column || column->kind == SheetColumn::Kind::Text)
                request.rows.appendValue(value);
            else if (column->kind == SheetColumn::Kind::Flag)
                request.rows.appendValue(value.isNull() ? QVariant()
                                                        : QVariant(int(value.toInt() != 0)));
            else
                request.rows.appendText(value.toString().trimmed());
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
