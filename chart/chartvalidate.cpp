// Checking the field boxes of the chart screen, and the lookup of the focused box.

#include "chartscreen.h"

#include "bars.h"
#include "camposconsulta.h"
#include "connection.h"
#include "dialogs.h"
#include "errorreporter.h"
#include "estructura.h"
#include "fieldbox.h"
#include "fieldtools.h"
#include "session.h"
#include "sessioninfo.h"
#include "systemparams.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

namespace {

const QString kTituloAviso = QStringLiteral("Aviso al operador...");

// Length of a code of level k (1..6), as the code structure was last read.
int LevelEnd(int k) {
    return Estructura.end[k - 1];
}

QString WithoutSeparators(const QString& text) {
    return ErrorReporter::instance().ReplaceText(text, QStringLiteral("-"));
}

} // namespace

void ChartScreen::Campo_Valida(int index, FieldBox* box) {
    HayError = false;
    if (!box)
        return;
    SystemParams& params = SystemParams::instance();
    const QString text = box->text().trimmed();
    const QString field = box->dataField();

    FieldBox* const focusBox =
        (index >= 0 && index < int(txtFields.size())) ? txtFields[size_t(index)] : box;
    auto fail = [&](const QString& message) {
        HayError = true;
        MsgBox(message, MsgIcon::Information, MsgButtons::Ok, kTituloAviso);
        focusBox->setFocus();
    };

    // A failure the operator chose not to get past leaves the box invalid, so
    // a save never goes on with a code that was not checked.
    ErrorSteps steps(QStringLiteral("Campo_Valida"));
    auto run = [&](const std::function<void()>& step) {
        if (steps.run(step))
            return true;
        HayError = true;
        return false;
    };

    auto resetRecord = [&] {
        InicializarDatos();
        ModoEdicion(false);
    };

    if (field.compare(QLatin1String("Codigo"), Qt::CaseInsensitive) == 0) {
        const QString code = WithoutSeparators(text);
        CodigoTecleado = code;

        bool charactersOk = true;
        if (!run([&] {
                charactersOk = params.IsSet(QStringLiteral("CUENTASALFANUMERICAS")) ||
                               ErrorReporter::instance().IsNumber(code);
            }))
            return;
        if (!charactersOk) {
            fail(QStringLiteral(" No esta permitido ingresar cuentas ") + QChar(u'\r') +
                 QStringLiteral("Alfanuméricas en esta configuración"));
            return;
        }
        bool lengthOk = true;
        if (!run([&] { lengthOk = params.CheckCodeLength(code); }))
            return;
        if (!lengthOk) {
            if (!run(resetRecord))
                return;
            fail(QStringLiteral(
                "La cuenta Ingresada no es correcta verifique la cantidad de Digitos"));
            return;
        }
        if (!params.IsSet(QStringLiteral("Rubro_Imputable")) && code.length() <= LevelEnd(3)) {
            if (!run(resetRecord))
                return;
            fail(QStringLiteral("Cantidad de Dígitos incorrecto!, minimo ") +
                 QString::number(LevelEnd(4)));
            return;
        }

        // Leaving the code box with the code the entry already has keeps
        // everything typed: the account is not read and shown again.
        const bool sameEntry = !Grabando && Modificado && (EsExistente || EsNuevo) &&
                               !codigoAceptado_.isEmpty() &&
                               code.compare(codigoAceptado_, Qt::CaseInsensitive) == 0;
        bool found = false;
        bool otherAccount = false;
        if (!sameEntry && !run([&] { found = LookUpCode(code, otherAccount); }))
            return;

        if (sameEntry) {
            CuentaActual = code;
        } else if (found) {
            // A save never overwrites an account other than the one taken:
            // a code taken as new that exists by now (another operator's), or
            // another existing code typed over the account on display. The
            // operator must look it up first.
            if (Grabando && (EsNuevo || otherAccount)) {
                // Confirming the code again reads the account that is there.
                codigoAceptado_.clear();
                fail(QStringLiteral("La cuenta Ingresada ya existe en el Plan General de "
                                    "Cuentas. Consúltela antes de grabar."));
                return;
            }
            EsExistente = true;
            EsNuevo = false;
            if (!Grabando) {
                bool dropped = false;
                if (!run([&] { dropped = rs.value(QStringLiteral("Dada_De_Baja")).toInt() != 0; }))
                    return;
                if (dropped &&
                    MsgBox(QStringLiteral("La cuenta Solicitada se encuentra Actualmente dada de "
                                          "Baja ¿Desea reutilizarla?"),
                           MsgIcon::Question, MsgButtons::YesNo, QStringLiteral("Confirmación!!!"),
                           MsgAnswer::Yes) != MsgAnswer::Yes)
                    return;
                AsignarDatos();
            }
        } else {
            if (!Grabando && !run([&] {
                    InicializarDatos();
                    SeleccionarTipoCuenta(0);
                }))
                return;
            EsNuevo = true;
            EsExistente = false;
        }
        if (!sameEntry) {
            CuentaActual = code;
            if (!run([&] { ModoEdicion(true); }))
                return;
            Modificado = true;
            if (!Grabando) {
                codigoAceptado_ = code;
                RecordarPantalla();
                SeguirArbol(EsExistente ? code : QString());
            }
        }
    } else if (field.compare(QLatin1String("Descripcion"), Qt::CaseInsensitive) == 0) {
        if (text.isEmpty()) {
            fail(QStringLiteral("Debe ingresar el nombre de la cuenta"));
            return;
        }
    }

    // Rules of the account type.
    const int codeIndex = FieldTools::instance().FieldIndex(QStringLiteral("CODIGO"), txtFields);
    FieldBox* const codeBox = codeIndex >= 0 ? txtFields[size_t(codeIndex)] : nullptr;
    auto enableFlags = [&](bool on) {
        for (QRadioButton* o : optLibros)
            o->setEnabled(on);
        ChkBdu->setEnabled(on);
        CHKAjustable->setEnabled(on);
        ChkBloqueo->setEnabled(on);
        TbarButtons[3]->setEnabled(on);
    };
    // The rule of the type asks the database once per pass over the boxes.
    const QString code = codeBox ? codeBox->text() : QString();
    const QString validado = (OptTipoCuenta[0]->isChecked() ? u'0' : u'1') + code;
    const bool yaValidado = tipoValidado_ && *tipoValidado_ == validado;
    if (OptTipoCuenta[0]->isChecked()) {
        bool ok = true;
        QString message;
        if (!run([&] {
                LblDV->setText(QString::number(params.CheckDigit(CodigoTecleado)));
                if (!yaValidado)
                    ok = Grabando ? VerificarImputable(code.trimmed(), message)
                                  : params.CheckPostableCode(code.trimmed(), message);
            }))
            return;
        if (!ok) {
            fail(message);
            return;
        }
        enableFlags(true);
    } else if (OptTipoCuenta[1]->isChecked()) {
        LblDV->setText(QStringLiteral("0"));
        if (Grabando) {
            bool ok = true;
            QString message;
            if (!run([&] {
                    ok = yaValidado || params.CheckTitleCode(WithoutSeparators(code), message);
                }))
                return;
            // Without a reason of its own the length is what refuses it.
            if (!ok) {
                fail(message.isEmpty() ? QStringLiteral("La cantidad de digitos ingresados, no "
                                                        "permite que sea cuenta Titulo!")
                                       : message);
                return;
            }
        }
        enableFlags(false);
    }
    if (tipoValidado_)
        tipoValidado_ = validado;
}

bool ChartScreen::LookUpCode(const QString& code, bool& otherAccount) {
    otherAccount = false;
    // During a save the account on display keeps the row as it was read, so
    // that a change made meanwhile by another operator is detected when the
    // row is written instead of being overwritten; another existing account
    // is not taken in its place.
    const bool keepRow = Grabando && EsExistente && rs.isOpen() && !rs.bof() && !rs.eof();
    if (keepRow && rs.value(QStringLiteral("CODIGO"))
                           .toString()
                           .trimmed()
                           .compare(code, Qt::CaseInsensitive) == 0)
        return true;
    SessionInfo& session = SessionInfo::instance();
    RecordSet found;
    const bool exists =
        session.Exists(QStringLiteral("MA_CUENTAS"), code, QStringLiteral("Codigo"), &found, 8);
    if (keepRow && exists) {
        otherAccount = true;
        return true;
    }
    rs = std::move(found);
    return exists;
}

void ChartScreen::ConsultarCampo() {
    SystemParams& params = SystemParams::instance();
    const int minimum = params.IsSet(QStringLiteral("Rubro_Imputable")) ? LevelEnd(2) : LevelEnd(3);
    if (IndiceCampo < 0 || IndiceCampo >= qint16(txtFields.size()))
        return;
    FieldBox* const box = txtFields[size_t(IndiceCampo)];
    const QString table = box->tag().trimmed();
    if (table.isEmpty())
        return;

    QString description, key, second;
    CamposConsulta(table, description, key, second);
    SessionInfo& session = SessionInfo::instance();
    const QString filter = QStringLiteral("WHERE ") +
                           session.Connection().dialect().length(QStringLiteral("CODIGO")) +
                           QStringLiteral(" > ?");
    // Dropped accounts are marked, so the operator sees it before picking one.
    const bool accounts = table.compare(QLatin1String("MA_CUENTAS"), Qt::CaseInsensitive) == 0;
    const std::optional<QString> picked =
        session.ShowLookup(table, key, second, description, filter, {minimum},
                           accounts ? QStringLiteral("Dada_De_Baja") : QString(),
                           accounts ? QStringLiteral("dada de baja") : QString());
    if (!picked)
        return;

    FieldTools& tools = FieldTools::instance();
    if (accounts) {
        const int codeIndex = tools.FieldIndex(QStringLiteral("Codigo"), txtFields);
        if (codeIndex >= 0)
            txtFields[size_t(codeIndex)]->setText(picked->trimmed());
        Campo_Valida(IndiceCampo, box);
    } else {
        const int target = tools.FieldIndex(box->dataField(), txtFields);
        if (target >= 0)
            txtFields[size_t(target)]->setText(picked->trimmed());
    }
}
