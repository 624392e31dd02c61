// Saving, deleting and dropping the account on display; the sub-ledger and
// additional-data ranges that a code falls in.

#include "chartscreen.h"

#include "accountreader.h"
#include "accounttree.h"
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

} // namespace

// The error handling of ActualizarDatos: every failing step sets HayError;
// a refused delete drops the account instead, a wrong-typed value names its
// box, a row changed by another operator is refused with its own message,
// anything else is reported and the operator retries, goes on or leaves.
struct ChartScreen::SaveSteps {
    explicit SaveSteps(ChartScreen& s) : screen(s) {}

    ChartScreen& screen;
    FieldBox* box = nullptr; // the box being copied into the row
    QString column;          // the column being set outside the box copy
    QString account;         // the account a delete acts on
    QVariantMap before;      // the row as stored, for its history
    bool ended = false;

    // Runs one step; false when ActualizarDatos is to end. A step that may
    // not be skipped (the write of the row) ends the procedure on a go-on
    // answer too: going on would reset the screen as if it had been written.
    bool run(const std::function<void()>& step, bool skippable = true) {
        if (ended)
            return false;
        for (;;) {
            try {
                step();
                return !ended;
            } catch (const std::exception& e) {
                const auto* data = dynamic_cast<const DataError*>(&e);
                const int answer = handle(e, data ? data->number() : 0);
                if (answer == ReportAnswer::Retry)
                    continue;
                if (answer == ReportAnswer::GoOn && skippable)
                    return true;
                end();
                return false;
            }
        }
    }

    // Ends the procedure and discards a row that was not written.
    void end() {
        ended = true;
        if (screen.rs.isEditing())
            screen.rs.cancelUpdate();
    }

    int handle(const std::exception& e, int number) {
        screen.HayError = true;
        ErrorReporter::instance().PrepareErrorHandling(false);
        switch (number) {
        case DataError::RowReferenced:
            end();
            screen.DarDeBajaEnLugarDeBorrar(account);
            return ReportAnswer::Leave;
        case DataError::WrongType:
            end();
            conversionMessage();
            return ReportAnswer::Leave;
        case DataError::ChangedByOther:
            end();
            // Confirming the code again reads the account anew.
            screen.codigoAceptado_.clear();
            MsgBox(QStringLiteral("La cuenta fue modificada por otro operador. Vuelva a "
                                  "consultarla antes de grabar."),
                   MsgIcon::Critical, MsgButtons::Ok, QStringLiteral("Aviso al operador..."));
            return ReportAnswer::Leave;
        default:
            return ErrorReporter::instance().ReportError(e, QStringLiteral("ActualizarDatos"));
        }
    }

    void conversionMessage() {
        const QString where = box ? box->tag() + QStringLiteral("/") + box->dataField() : column;
        MsgBox(ConversionMessage(where), MsgIcon::Critical, MsgButtons::Ok,
               QStringLiteral("Error en conversion de datos"));
        if (box)
            box->setFocus();
    }
};

void ChartScreen::ActualizarDatos() {
    SaveSteps steps(*this);
    if (EsNuevo) {
        if (!steps.run([&] {
                rs.addNew();
                steps.column = QStringLiteral("fechahora_grabacion");
                rs.setValue(steps.column, QDateTime::currentDateTime());
            }))
            return;
    } else if (EsExistente) {
        if (!steps.run([&] {
                steps.before = History::rowValues(rs);
                steps.column = QStringLiteral("fechahora_modificacion");
                rs.setValue(steps.column, QDateTime::currentDateTime());
            }))
            return;
    } else if (SoloBorrar) {
        BorrarCuenta(steps);
        return;
    }
    EscribirCuenta(steps);
}

void ChartScreen::EscribirCuenta(SaveSteps& steps) {
    SystemParams& params = SystemParams::instance();
    ErrorReporter& er = ErrorReporter::instance();
    FieldTools& tools = FieldTools::instance();

    // A refusal before the write leaves nothing of the row behind.
    auto refuse = [&](const QString& text) {
        HayError = true;
        MsgBox(text, MsgIcon::Critical, MsgButtons::Ok, ApplicationTitle());
        steps.end();
    };

    QString storedCode;
    for (FieldBox* b : txtFields) {
        if (!steps.run([&] {
                steps.box = b;
                const QString name = b->dataField();
                QString value = er.NullToEmpty(b->text());
                if (name.compare(QLatin1String("CODIGO"), Qt::CaseInsensitive) == 0) {
                    value = WithoutSeparators(value);
                    storedCode = value;
                }
                rs.setValue(name, value);
            }))
            return;
    }
    steps.box = nullptr;

    const bool titulo = OptTipoCuenta[1]->isChecked();
    bool enRango = false; // an additional-data range holds the account
    // What the pass over the boxes read for this code already, if it did.
    std::optional<LecturaGrabacion> leido = std::exchange(lecturaGrabacion_, std::nullopt);
    if (leido && (titulo || leido->codigo != storedCode))
        leido.reset();
    if (!steps.run([&] {
            steps.column = QStringLiteral("TITULO");
            rs.setValue(steps.column, Flag(titulo));
        }))
        return;

    if (titulo) {
        bool movements = false;
        if (!steps.run([&] {
                steps.column = QStringLiteral("AJUSTE");
                rs.setValue(steps.column, Flag(false));
                steps.column = QStringLiteral("INDICE");
                rs.setValue(steps.column, 0);
                movements = params.HasMovements(storedCode);
            }))
            return;
        if (movements) {
            refuse(QStringLiteral(
                "La cuenta no puede cambiarse a Título porque tiene movimientos registrados!!!"));
            return;
        }
    } else {
        bool lower = false;
        if (!steps.run(
                [&] { lower = leido ? leido->nivelInferior : params.HasLowerLevels(storedCode); }))
            return;
        if (lower) {
            refuse(QStringLiteral(
                "No puede cambiar el tipo de cuenta porque existe un nivel inferior"));
            return;
        }
        if (!steps.run([&] {
                const bool ajustable = CHKAjustable->checkState() != Qt::Unchecked;
                steps.column = QStringLiteral("AJUSTE");
                rs.setValue(steps.column, Flag(ajustable));
                // No entry selected (-1) counts as the second index, as the
                // suite has always stored it.
                steps.column = QStringLiteral("INDICE");
                rs.setValue(steps.column, ajustable ? qAbs(CmbIndices->currentIndex()) + 1 : 0);
            }))
            return;
    }

    if (!steps.run([&] {
            steps.column = QStringLiteral("BLOQUEO");
            rs.setValue(steps.column, Flag(ChkBloqueo->checkState() != Qt::Unchecked));
        }))
        return;
    if (!steps.run([&] {
            int dv = 0;
            if (!titulo) {
                const int codeIndex = tools.FieldIndex(QStringLiteral("codigo"), txtFields);
                const QString code =
                    codeIndex >= 0
                        ? WithoutSeparators(er.NullToEmpty(txtFields[size_t(codeIndex)]->text()))
                        : storedCode;
                dv = params.CheckDigit(code);
            }
            steps.column = QStringLiteral("dv");
            rs.setValue(steps.column, dv);
        }))
        return;
    if (!steps.run([&] {
            steps.column = QStringLiteral("Bienes");
            rs.setValue(steps.column, Flag(ChkBdu->checkState() != Qt::Unchecked));
            steps.column = QStringLiteral("LIBRO_IVA_COMPRAS");
            rs.setValue(steps.column, Flag(optLibros[1]->isChecked()));
            steps.column = QStringLiteral("LIBRO_IVA_VENTAS");
            rs.setValue(steps.column, Flag(optLibros[2]->isChecked()));
            steps.column = QStringLiteral("Dada_De_Baja");
            rs.setValue(steps.column, Flag(false));
        }))
        return;
    if (!steps.run([&] {
            QString tipoVista;
            bool pideVencimiento = false;
            ObtieneVistaRangoVto(storedCode.trimmed(), nullptr, nullptr, &tipoVista,
                                 &pideVencimiento, &enRango, leido ? &leido->rangos : nullptr);
            // The empty text, never Null, when no range gives a view type.
            steps.column = QStringLiteral("TipoVista");
            rs.setValue(steps.column, tipoVista.isNull() ? QString(QLatin1String("")) : tipoVista);
            steps.column = QStringLiteral("PideVencimiento");
            rs.setValue(steps.column, Flag(pideVencimiento));
        }))
        return;
    if (!steps.run(
            [&] {
                steps.column.clear();
                if (EsNuevo || EsExistente) {
                    // The history goes with the write or not at all.
                    Transaction transaction(SessionInfo::instance().Connection());
                    rs.update();
                    ScreenHistory(kScreen).accountWritten(
                        rs.value(QStringLiteral("CODIGO")).toString(), steps.before,
                        History::rowValues(rs));
                    transaction.commit();
                } else if (rs.isEditing())
                    rs.cancelUpdate();
            },
            false))
        return;

    const int codeIndex = tools.FieldIndex(QStringLiteral("CODIGO"), txtFields);
    FieldBox* const codeBox = codeIndex >= 0 ? txtFields[size_t(codeIndex)] : nullptr;
    if (!steps.run(
            [&] { CuentaActual = WithoutSeparators(codeBox ? codeBox->text() : storedCode); }))
        return;
    if (!steps.run([&] {
            LimpiarPantalla();
            ModoEdicion(false);
        }))
        return;
    if (!steps.run([&] {
            // The parent level's code stays in the box, ready for the next
            // account of the same group; a first- or second-level code leaves
            // the box empty.
            const auto& end = Estructura.end;
            const qsizetype n = CuentaActual.length();
            QString prefix;
            if (n == end[4])
                prefix = CuentaActual.left(end[3]);
            else if (n == end[5])
                prefix = CuentaActual.left(end[4]);
            else if (n == end[3])
                prefix = CuentaActual.left(end[2]);
            else if (n == end[2])
                prefix = CuentaActual.left(end[1]);
            if (codeBox)
                codeBox->setText(prefix);
        }))
        return;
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
void ChartScreen::BorrarCuenta(SaveSteps& steps) {
    SystemParams& params = SystemParams::instance();
    SessionInfo& session = SessionInfo::instance();

    // A code typed but never saved has no row to delete: say so plainly
    // rather than report the missing row as a failure.
    if (rs.bof() || rs.eof()) {
        HayError = true;
        MsgBox(QStringLiteral("La cuenta no está grabada: no hay nada que eliminar"),
               MsgIcon::Information, MsgButtons::Ok, QStringLiteral("Aviso al operador..."));
        return;
    }
    QString& code = steps.account;
    if (!steps.run([&] { code = rs.value(QStringLiteral("CODIGO")).toString().trimmed(); }))
        return;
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
    if (!steps.run([&] { lower = params.HasLowerLevels(code); }))
        return;
    if (lower) {
        HayError = true;
        MsgBox(QStringLiteral("No se puede eliminar esta cuenta porque posee un nivel inferior") +
                   kCR + QStringLiteral("Elimine primero las demás cuentas e inténtelo nuevamente"),
               MsgIcon::Critical, MsgButtons::Ok, ApplicationTitle());
        return;
    }

    bool subledger = false;
    if (!steps.run([&] { subledger = ValidaCuentaSubD(code); }))
        return;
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

    bool cashFlow = false;
    if (!steps.run([&] {
            Connection& db = session.Connection();
            const Dialect& d = db.dialect();
            cashFlow = !db.scalar(d.selectFirst(1, QStringLiteral("1 FROM ") +
                                                       d.name(QStringLiteral("MA_CASH-DETALLE")) +
                                                       QStringLiteral(" WHERE ") +
                                                       d.trim(QStringLiteral("CUENTA")) +
                                                       QStringLiteral(" = ?")),
                                  {code})
                            .isNull();
        }))
        return;
    if (cashFlow &&
        MsgBox(QStringLiteral(
                   "La cuenta está asociada a un Cash-Flow se darán de baja sus movimientos") +
                   kCR + QStringLiteral("Acepta???"),
               MsgIcon::Information, MsgButtons::YesNo,
               QStringLiteral("Aviso al Operador...")) != MsgAnswer::Yes)
        return;

    // The cash-flow detail goes with the account or not at all: an account
    // that is dropped instead keeps it.
    if (!steps.run([&] {
            Transaction transaction(session.Connection());
            const History history = ScreenHistory(kScreen);
            if (cashFlow) {
                EliminarDetalleCash(code);
                history.record({code, History::CashFlowRemoved, {}, {}, {}});
            }
            const QVariantMap before = History::rowValues(rs);
            rs.deleteRow();
            history.record({code, History::Deleted, {}, History::rowText(before), {}});
            transaction.commit();
        }))
        return;
    steps.run([&] {
        LimpiarPantalla();
        Generar(NombreTabla);
        if (TreeV)
            params.FillAccountTree(*TreeV);
    });
}

// The account is dropped when its journal lines allow it; then it leaves the
// screen, as a deleted one does, so that no save on display can write the
// drop back, and the operator is told that it was dropped, not deleted.
void ChartScreen::DarDeBajaEnLugarDeBorrar(const QString& code) {
    SessionInfo& session = SessionInfo::instance();
    ErrorReporter& er = ErrorReporter::instance();
    for (;;) {
        try {
            const Dialect& d = session.Connection().dialect();
            const QString lines = QStringLiteral("* FROM MV_ASIENTOS WHERE ") +
                                  d.trim(QStringLiteral("CUENTA")) + QStringLiteral(" = ? AND ") +
                                  d.toInt(QStringLiteral("PERIODO")) +
                                  QStringLiteral(" = ? AND (ES_SALDO_APERTURA = ");
            const QVariantList binds{code, PeriodValue()};

            RecordSet movements;
            session.OpenRecordset(d.selectFirst(1, lines + QStringLiteral("0)")), movements,
                                  RecordSet::Mode::ReadOnly, binds);
            if (!movements.eof()) {
                MsgBox(QStringLiteral(
                           "La cuenta que intenta eliminar Tiene movimientos en este Ejercicio"),
                       MsgIcon::Critical, MsgButtons::Ok, QStringLiteral("Aviso al operador!!!"));
                return;
            }

            RecordSet opening;
            session.OpenRecordset(d.selectFirst(1, lines + QStringLiteral("1)")), opening,
                                  RecordSet::Mode::ReadOnly, binds);
            // The stored amount is read as stored, not as an operator's text.
            const std::optional<Decimal> importe =
                opening.eof() ? std::nullopt
                              : Decimal::fromStored(opening.value(QStringLiteral("Importe")));
            if (importe && !importe->isZero()) {
                MsgBox(
                    QStringLiteral("La cuenta que intenta eliminar no tiene Saldo 0 de Apertura"),
                    MsgIcon::Critical, MsgButtons::Ok, QStringLiteral("Aviso al operador!!!"));
                return;
            }

            session.OpenRecordset(QStringLiteral("SELECT * FROM MA_CUENTAS WHERE ") +
                                      d.trim(QStringLiteral("CODIGO")) + QStringLiteral(" = ?"),
                                  rs, RecordSet::Mode::Updatable, {code});
            rs.moveFirst();
            const QVariantMap before = History::rowValues(rs);
            Transaction transaction(session.Connection());
            rs.setValue(QStringLiteral("Dada_De_Baja"), Flag(true));
            rs.update();
            ScreenHistory(kScreen).accountWritten(code, before, History::rowValues(rs));
            transaction.commit();
            break;
        } catch (const std::exception& e) {
            if (rs.isEditing())
                rs.cancelUpdate();
            if (er.ReportError(e, QStringLiteral("ActualizarDatos")) != ReportAnswer::Retry)
                return;
        }
    }
    MsgBox(QStringLiteral("La cuenta tiene movimientos y no puede eliminarse: quedó dada de baja."),
           MsgIcon::Information, MsgButtons::Ok, QStringLiteral("Aviso al operador..."));
    ErrorSteps(QStringLiteral("ActualizarDatos")).run([this] {
        LimpiarPantalla();
        Generar(NombreTabla);
    });
}

void ChartScreen::EliminarDetalleCash(const QString& code) {
    SessionInfo& session = SessionInfo::instance();
    const Dialect& d = session.Connection().dialect();
    session.Execute(QStringLiteral("DELETE FROM ") + d.name(QStringLiteral("MA_CASH-DETALLE")) +
                        QStringLiteral(" WHERE ") + d.trim(QStringLiteral("CUENTA")) +
                        QStringLiteral(" = ?"),
                    {code.trimmed()});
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
