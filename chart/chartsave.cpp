// Saving, deleting and dropping the account on display; the sub-ledger and
// additional-data ranges that a code falls in.

#include "chartscreen.h"

#include "accountreader.h"
#include "accounttree.h"
#include "accountwriter.h"
#include "amount.h"
#include "connection.h"
#include "dataerror.h"
#include "dialogs.h"
#include "errorreporter.h"
#include "estructura.h"
#include "fieldbox.h"
#include "fieldtools.h"
#include "historyview.h"
#include "session.h"
#include "sessioninfo.h"
#include "systemparams.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QRadioButton>
#include <algorithm>
#include <functional>
#include <utility>

namespace {

const QString kCR = QStringLiteral("\r");
const QString kScreen = QStringLiteral("ChartScreen");

QString WithoutSeparators(const QString& text) {
    return ErrorReporter::instance().ReplaceText(text, QStringLiteral("-")).trimmed();
}

// Sub-ledger values may carry NUL and 0xFF padding from the suite's older programs.
QString CleanSubledgerText(const RecordSet& r, const QString& column) {
    const ErrorReporter& er = ErrorReporter::instance();
    QString text = er.NullToEmpty(r.value(column));
    text = er.ReplaceText(text, QString(QChar(0)));
    text = er.ReplaceText(text, QString(QChar(0xFF)));
    return text.trimmed();
}

// Codes and range bounds compare as text, character by character, whatever
// the letter case; a code comes after its own prefix.
int CompareCodes(const QString& a, const QString& b) {
    return QString::compare(a.toUpper(), b.toUpper(), Qt::CaseSensitive);
}

QVariant Flag(bool on) {
    return on ? 1 : 0;
}

// The period as a whole number, as journal lines are compared with it.
QVariant PeriodValue() {
    bool ok = false;
    const qlonglong period = PeriodoActual.trimmed().toLongLong(&ok);
    return ok ? QVariant(period) : QVariant(PeriodoActual);
}

// The code box's text after a save: the parent level's code, ready for the
// next account of the same group; a first- or second-level code leaves it
// empty.
QString ParentPrefix(const QString& code) {
    const auto& end = Estructura.end;
    const qsizetype n = code.length();
    if (n == end[4])
        return code.left(end[3]);
    if (n == end[5])
        return code.left(end[4]);
    if (n == end[3])
        return code.left(end[2]);
    if (n == end[2])
        return code.left(end[1]);
    return {};
}

// The title a new account goes under: the code cut at the nearest level end
// before its length ("" on the first level).
QString ParentCode(const QString& code) {
    int cut = 0;
    for (const int e : Estructura.end)
        if (e < code.length() && e > cut)
            cut = e;
    return code.left(cut);
}

// The words the screen says when a write ends without writing.
const QString kNotSaved = QStringLiteral(
    "La cuenta no se grabó: sus datos siguen en pantalla para grabarlos o cancelarlos.");
const QString kNotDeleted = QStringLiteral("La cuenta no se eliminó: sigue en pantalla.");

// The message of a value the account's column cannot take, naming the box
// (or the column set outside the boxes), with the focus on that box.
void ConversionFailure(FieldBox* box, const QString& column) {
    const QString where = box ? box->tag() + QStringLiteral("/") + box->dataField() : column;
    MsgBox(ConversionMessage(where), MsgIcon::Critical, MsgButtons::Ok,
           QStringLiteral("Error en conversion de datos"));
    if (box)
        box->setFocus();
}

AccountWriter Writer() {
    return AccountWriter(SessionInfo::instance().Connection(), ScreenHistory(kScreen));
}

} // namespace

void ChartScreen::ActualizarDatos() {
    if (EsNuevo || EsExistente)
        EscribirCuenta();
    else if (SoloBorrar)
        BorrarCuenta();
}

// The save is one request to the account writer: the row as read and the
// columns as the screen shows them. Until the writer says it committed,
// nothing on screen changes; Reintentar runs the same request again.
void ChartScreen::EscribirCuenta() {
    SystemParams& params = SystemParams::instance();
    ErrorReporter& er = ErrorReporter::instance();
    FieldTools& tools = FieldTools::instance();
    ErrorSteps reads(QStringLiteral("ActualizarDatos"));
    auto refuse = [&](const QString& text) {
        HayError = true;
        MsgBox(text, MsgIcon::Critical, MsgButtons::Ok, ApplicationTitle());
    };

    AccountSave request;
    if (EsExistente)
        request.before = History::rowValues(rs);
    // Every value is checked against its column before anything is written.
    FieldBox* box = nullptr;
    QString column;
    auto set = [&](const QString& name, const QVariant& value) {
        column = name;
        request.after.insert(name.toUpper(), rs.converted(name, value));
    };
    QString storedCode;
    const bool titulo = OptTipoCuenta[1]->isChecked();
    try {
        for (FieldBox* b : txtFields) {
            box = b;
            QString value = er.NullToEmpty(b->text());
            if (b->dataField().compare(QLatin1String("CODIGO"), Qt::CaseInsensitive) == 0) {
                value = WithoutSeparators(value);
                storedCode = value;
            }
            set(b->dataField(), value);
        }
        box = nullptr;
        set(EsNuevo ? QStringLiteral("fechahora_grabacion")
                    : QStringLiteral("fechahora_modificacion"),
            QDateTime::currentDateTime());
        set(QStringLiteral("TITULO"), Flag(titulo));
    } catch (const DataError& e) {
        HayError = true;
        if (e.number() == DataError::WrongType || e.number() == DataError::ValueTooLong) {
            ConversionFailure(box, column);
            return;
        }
        throw;
    }
    request.code = storedCode;

    bool enRango = false; // an additional-data range holds the account
    // What the pass over the boxes read for this code already, if it did.
    std::optional<LecturaGrabacion> leido = std::exchange(lecturaGrabacion_, std::nullopt);
    if (leido && (titulo || leido->codigo != storedCode))
        leido.reset();

    if (titulo) {
        bool movements = false;
        if (!reads.run([&] { movements = params.HasMovements(storedCode); })) {
            HayError = true;
            return;
        }
        if (movements) {
            refuse(QStringLiteral(
                "La cuenta no puede cambiarse a Título porque tiene movimientos registrados!!!"));
            return;
        }
        set(QStringLiteral("AJUSTE"), Flag(false));
        set(QStringLiteral("INDICE"), 0);
    } else {
        bool lower = false;
        if (!reads.run([&] {
                lower = leido ? leido->nivelInferior : params.HasLowerLevels(storedCode);
            })) {
            HayError = true;
            return;
        }
        if (lower) {
            refuse(QStringLiteral(
                "No puede cambiar el tipo de cuenta porque existe un nivel inferior"));
            return;
        }
        const bool ajustable = CHKAjustable->checkState() != Qt::Unchecked;
        set(QStringLiteral("AJUSTE"), Flag(ajustable));
        // No entry selected (-1) counts as the second index, as the suite
        // has always stored it.
        set(QStringLiteral("INDICE"), ajustable ? qAbs(CmbIndices->currentIndex()) + 1 : 0);
    }
    set(QStringLiteral("BLOQUEO"), Flag(ChkBloqueo->checkState() != Qt::Unchecked));
    int dv = 0;
    if (!titulo && !reads.run([&] {
            const int codeIndex = tools.FieldIndex(QStringLiteral("codigo"), txtFields);
            const QString code =
                codeIndex >= 0
                    ? WithoutSeparators(er.NullToEmpty(txtFields[size_t(codeIndex)]->text()))
                    : storedCode;
            dv = params.CheckDigit(code);
        })) {
        HayError = true;
        return;
    }
    set(QStringLiteral("dv"), dv);
    set(QStringLiteral("Bienes"), Flag(ChkBdu->checkState() != Qt::Unchecked));
    set(QStringLiteral("LIBRO_IVA_COMPRAS"), Flag(optLibros[1]->isChecked()));
    set(QStringLiteral("LIBRO_IVA_VENTAS"), Flag(optLibros[2]->isChecked()));
    set(QStringLiteral("Dada_De_Baja"), Flag(false));
    QString tipoVista;
    bool pideVencimiento = false;
    if (!reads.run([&] {
            ObtieneVistaRangoVto(storedCode.trimmed(), nullptr, nullptr, &tipoVista,
                                 &pideVencimiento, &enRango, leido ? &leido->rangos : nullptr);
        })) {
        HayError = true;
        return;
    }
    // The empty text, never Null, when no range gives a view type.
    set(QStringLiteral("TipoVista"), tipoVista.isNull() ? QString(QLatin1String("")) : tipoVista);
    set(QStringLiteral("PideVencimiento"), Flag(pideVencimiento));
    if (EsNuevo)
        request.parent = ParentCode(storedCode);

    WriteSteps write(QStringLiteral("ActualizarDatos"), kNotSaved);
    write.onError = [&](const DataError& e) {
        if (e.number() == DataError::WrongType) {
            ConversionFailure(nullptr, QString());
            return true;
        }
        return false;
    };
    if (!write.run([&] { Writer().save(request); })) {
        HayError = true;
        // Confirming the code again reads the account anew.
        if (write.failure() == DataError::ChangedByOther ||
            write.failure() == DataError::DuplicateKey)
            codigoAceptado_.clear();
        return;
    }

    // Written: the screen makes ready for the next account.
    ErrorSteps steps(QStringLiteral("ActualizarDatos"));
    CuentaActual = storedCode;
    steps.run([&] {
        LimpiarPantalla();
        ModoEdicion(false);
    });
    steps.run([&] {
        const int codeIndex = tools.FieldIndex(QStringLiteral("CODIGO"), txtFields);
        if (codeIndex >= 0)
            txtFields[size_t(codeIndex)]->setText(ParentPrefix(CuentaActual));
    });
    steps.run([&] {
        // The ranges read for the row: the saved account's code is the one
        // the range was looked up for.
        const bool offer = params.IsSet(QStringLiteral("USADATOSADIC")) && !titulo && enRango;
        if (offer &&
            MsgBox(QStringLiteral(
                       "Esta cuenta esta informada en el rango de cuentas de datos adicionales,") +
                       kCR +
                       QStringLiteral("                ¿Desea Actualizar los datos adicionales?"),
                   MsgIcon::Exclamation, MsgButtons::YesNo,
                   QStringLiteral("Atención!")) == MsgAnswer::Yes) {
            OpenExtraDataScreen();
            return;
        }
        CuentaActual.clear();
    });
}

// Every step acts on one account: the row set's current row, the account
// on display whose deletion the operator confirms.
void ChartScreen::BorrarCuenta() {
    SystemParams& params = SystemParams::instance();
    SessionInfo& session = SessionInfo::instance();
    ErrorSteps steps(QStringLiteral("ActualizarDatos"));

    // A code typed but never saved has no row to delete: say so plainly
    // rather than report the missing row as a failure.
    if (rs.bof() || rs.eof()) {
        HayError = true;
        MsgBox(QStringLiteral("La cuenta no está grabada: no hay nada que eliminar"),
               MsgIcon::Information, MsgButtons::Ok, QStringLiteral("Aviso al operador..."));
        return;
    }
    AccountDelete request;
    request.before = History::rowValues(rs);
    request.code = History::text(request.before.value(QStringLiteral("CODIGO"))).trimmed();
    request.period = PeriodValue();
    const QString& code = request.code;
    // A code typed over the one on display and not confirmed names another
    // account than the row: nothing is deleted until the operator looks it up.
    if (WithoutSeparators(txtFields[0]->text()).compare(code, Qt::CaseInsensitive) != 0) {
        HayError = true;
        MsgBox(QStringLiteral("La cuenta Ingresada no es la consultada. Consúltela antes de "
                              "eliminarla."),
               MsgIcon::Information, MsgButtons::Ok, QStringLiteral("Aviso al operador..."));
        return;
    }

    bool lower = false;
    if (!steps.run([&] { lower = params.HasLowerLevels(code); })) {
        HayError = true;
        return;
    }
    if (lower) {
        HayError = true;
        MsgBox(QStringLiteral("No se puede eliminar esta cuenta porque posee un nivel inferior") +
                   kCR + QStringLiteral("Elimine primero las demás cuentas e inténtelo nuevamente"),
               MsgIcon::Critical, MsgButtons::Ok, ApplicationTitle());
        return;
    }

    bool subledger = false;
    if (!steps.run([&] { subledger = ValidaCuentaSubD(code); })) {
        HayError = true;
        return;
    }
    if (subledger) {
        MsgBox(QStringLiteral("La cuenta pertence a un rango de subdiarios"), MsgIcon::Critical,
               MsgButtons::Ok, QStringLiteral("Aviso al Operador"));
        steps.run([&] {
            LimpiarPantalla();
            Generar(NombreTabla);
        });
        return;
    }

    if (MsgBox(QStringLiteral("Confirma la baja de este registro?"), MsgIcon::Exclamation,
               MsgButtons::YesNo, QStringLiteral("Atención!"), MsgAnswer::No) != MsgAnswer::Yes)
        return;

    if (!steps.run([&] {
            Connection& db = session.Connection();
            const Dialect& d = db.dialect();
            request.cashFlow =
                !db.scalar(d.selectFirst(1, QStringLiteral("1 FROM ") +
                                                d.name(QStringLiteral("MA_CASH-DETALLE")) +
                                                QStringLiteral(" WHERE ") +
                                                d.trim(QStringLiteral("CUENTA")) +
                                                QStringLiteral(" = ?")),
                           {code})
                     .isNull();
        })) {
        HayError = true;
        return;
    }
    if (request.cashFlow &&
        MsgBox(QStringLiteral(
                   "La cuenta está asociada a un Cash-Flow se darán de baja sus movimientos") +
                   kCR + QStringLiteral("Acepta???"),
               MsgIcon::Information, MsgButtons::YesNo,
               QStringLiteral("Aviso al Operador...")) != MsgAnswer::Yes)
        return;

    // The cash-flow detail goes with the account or not at all: an account
    // that is dropped instead keeps it.
    AccountWriter::Removal removal = AccountWriter::Removal::Deleted;
    WriteSteps write(QStringLiteral("ActualizarDatos"), kNotDeleted);
    if (!write.run([&] { removal = Writer().remove(request); })) {
        HayError = true;
        if (write.failure() == DataError::ChangedByOther)
            codigoAceptado_.clear();
        return;
    }
    switch (removal) {
    case AccountWriter::Removal::Deleted:
        steps.run([&] {
            LimpiarPantalla();
            Generar(NombreTabla);
            if (TreeV)
                params.FillAccountTree(*TreeV);
        });
        return;
    case AccountWriter::Removal::HasMovements:
        HayError = true;
        MsgBox(QStringLiteral("La cuenta que intenta eliminar Tiene movimientos en este Ejercicio"),
               MsgIcon::Critical, MsgButtons::Ok, QStringLiteral("Aviso al operador!!!"));
        return;
    case AccountWriter::Removal::OpeningBalance:
        HayError = true;
        MsgBox(QStringLiteral("La cuenta que intenta eliminar no tiene Saldo 0 de Apertura"),
               MsgIcon::Critical, MsgButtons::Ok, QStringLiteral("Aviso al operador!!!"));
        return;
    case AccountWriter::Removal::Dropped:
        // The account leaves the screen, as a deleted one does, so that no
        // save on display can write the drop back, and the operator is told
        // that it was dropped, not deleted.
        HayError = true;
        MsgBox(QStringLiteral(
                   "La cuenta tiene movimientos y no puede eliminarse: quedó dada de baja."),
               MsgIcon::Information, MsgButtons::Ok, QStringLiteral("Aviso al operador..."));
        steps.run([&] {
            LimpiarPantalla();
            Generar(NombreTabla);
        });
        return;
    }
}

bool ChartScreen::ValidaCuentaSubD(const QString& queCuenta) {
    SessionInfo& session = SessionInfo::instance();
    SystemParams& params = SystemParams::instance();
    bool covered = false;
    ErrorSteps steps(QStringLiteral("ValidaCuentaSubd"));
    steps.run([&] {
        covered = false;
        RecordSet r;
        session.OpenRecordset(QStringLiteral("SELECT * FROM MA_SUBDIARIOS"), r);
        const QString trimmed = queCuenta.trimmed();
        for (; !r.eof(); r.moveNext()) {
            const QString cuenta = CleanSubledgerText(r, QStringLiteral("CUENTA"));
            const QString desde = CleanSubledgerText(r, QStringLiteral("CUENTA-DESDE"));
            const QString hasta = CleanSubledgerText(r, QStringLiteral("CUENTA-HASTA"));
            if (params.SubledgerAccountTest(cuenta))
                covered = CompareCodes(trimmed, cuenta) == 0;
            else if (desde.isEmpty())
                covered = CompareCodes(queCuenta.left(cuenta.length()), cuenta) == 0;
            else
                covered = CompareCodes(trimmed, desde) >= 0 && CompareCodes(trimmed, hasta) <= 0;
            if (covered)
                return;
        }
        r.close();
    });
    return covered;
}

ChartScreen::RangosDatosAdic ChartScreen::LeerRangos(const QStringList& antes, QVariantList binds) {
    Connection& db = SessionInfo::instance().Connection();
    const Dialect& d = db.dialect();
    const QString from = d.name(QStringLiteral("CUENTA-DESDE"));
    const QString to = d.name(QStringLiteral("CUENTA-HASTA"));
    const ErrorReporter& er = ErrorReporter::instance();
    // Each range brings its view's type, so that a save asks once. COALESCE
    // keeps a view without a type apart from a view that is not there. The
    // blank name is bound as an empty text, never as Null (and the statement,
    // having values, is kept prepared).
    auto viewType = [&](const QString& name) {
        return QStringLiteral("(%1)").arg(d.selectFirst(
            1, QStringLiteral("COALESCE(v.TipoVista, '') FROM TA_VISTAS v WHERE %1 = %2")
                   .arg(d.trim(QStringLiteral("v.NOMBRE")), name)));
    };
    QStringList columns = antes;
    columns << QStringLiteral("r.") + from << QStringLiteral("r.") + to
            << QStringLiteral("r.Descripcion") << QStringLiteral("r.Vista")
            << QStringLiteral("r.PideVencimiento")
            << viewType(QStringLiteral("COALESCE(%1, ?)").arg(d.trim(QStringLiteral("r.Vista"))))
            << viewType(QStringLiteral("?"));
    binds << QString(QLatin1String("")) << QString(QLatin1String(""));
    const int n = int(antes.size());
    RangosDatosAdic leidos;
    // Only the columns compared and shown: a save reads the ranges each time.
    db.forEachRow(QStringLiteral("SELECT %1 FROM TA_RANGOS_DATOS_ADIC r ORDER BY r.%2")
                      .arg(columns.join(QStringLiteral(", ")), from),
                  binds, [&](const Connection::Row& r) {
                      if (leidos.rangos.empty()) {
                          for (int i = 0; i < n; ++i)
                              leidos.antes << r.value(i);
                          leidos.tipoSinVista = r.value(n + 6);
                      }
                      leidos.rangos.push_back({er.NullToEmpty(r.value(n)).trimmed(),
                                               er.NullToEmpty(r.value(n + 1)).trimmed(),
                                               er.NullToEmpty(r.value(n + 2)).trimmed(),
                                               er.NullToEmpty(r.value(n + 3)).trimmed(),
                                               r.value(n + 4), r.value(n + 5)});
                  });
    return leidos;
}

void ChartScreen::ObtieneVistaRangoVto(const QString& cuenta, QString* rango, QString* vista,
                                       QString* tipoVista, bool* pideVencimiento, bool* enRango,
                                       const RangosDatosAdic* leidos) {
    ErrorSteps steps(QStringLiteral("ObtieneVistaRango"));
    steps.run([&] {
        RangosDatosAdic propios;
        if (!leidos) {
            propios = LeerRangos();
            leidos = &propios;
        }
        const QString code = cuenta.trimmed();
        const auto holds = [&](const RangoDatosAdic& r) {
            return CompareCodes(r.desde, code) <= 0 && CompareCodes(code, r.hasta) <= 0;
        };
        const auto found = std::find_if(leidos->rangos.begin(), leidos->rangos.end(), holds);
        if (enRango)
            *enRango = found != leidos->rangos.end();
        if (leidos->rangos.empty())
            return;
        const RangoDatosAdic sinRango;
        const RangoDatosAdic& r = found != leidos->rangos.end() ? *found : sinRango;
        if (found != leidos->rangos.end() && r.pideVencimiento.isNull())
            throw DataError(DataError::DatabaseFailure,
                            QStringLiteral("El rango de datos adicionales no indica si "
                                           "pide vencimiento (PideVencimiento es nulo)"));
        if (rango)
            *rango = r.descripcion;
        if (vista)
            *vista = r.vista;
        if (pideVencimiento)
            *pideVencimiento = r.pideVencimiento.toInt() != 0;
        if (!tipoVista)
            return;
        if (!r.descripcion.isEmpty() && r.vista.isEmpty()) {
            *tipoVista = QStringLiteral("NN");
            return;
        }
        // Without a range the view whose name is blank.
        const QVariant type = found != leidos->rangos.end() ? r.tipoVista : leidos->tipoSinVista;
        if (!type.isNull())
            *tipoVista = ErrorReporter::instance().NullToEmpty(type).trimmed();
    });
}

bool ChartScreen::VerificarImputable(const QString& text, QString& message) {
    SystemParams& params = SystemParams::instance();
    Connection& db = SessionInfo::instance().Connection();
    QVariantList binds;
    const QString parent = params.PostableCheck(text, binds, message);
    if (parent.isEmpty() && !message.isEmpty())
        return false; // the length refuses it
    LecturaGrabacion leido;
    leido.codigo = WithoutSeparators(text);
    // Both questions are scalars: the parent's type (Null without one) and
    // whether an account lies below (Null when none does).
    const QStringList antes = {
        parent.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("(%1)").arg(parent),
        QStringLiteral("(%1)").arg(AccountReader(db).anyBelowStatement(leido.codigo, binds))};
    leido.rangos = LeerRangos(antes, binds);
    QVariantList answers = leido.rangos.antes;
    if (leido.rangos.rangos.empty()) {
        // No ranges to bring them: the two questions alone.
        db.forEachRow(QStringLiteral("SELECT ") + antes.join(QStringLiteral(", ")), binds,
                      [&](const Connection::Row& r) {
                          answers = {r.value(0), r.value(1)};
                      });
    }
    leido.nivelInferior = !answers.value(1).isNull();
    const bool ok = parent.isEmpty() || params.PostableCheckAnswer(text, answers.value(0), message);
    lecturaGrabacion_ = std::move(leido);
    return ok;
}
