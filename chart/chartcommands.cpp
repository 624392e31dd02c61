// What the action bar, the navigation bar and the toolbar do on the chart screen.

#include "chartscreen.h"

#include "accounttree.h"
#include "dialogs.h"
#include "errorreporter.h"
#include "estructura.h"
#include "fieldbox.h"
#include "misc.h"
#include "session.h"
#include "sessioninfo.h"
#include "systemparams.h"

#include <QAction>
#include <QStringList>

namespace {

// The texts the toolbar handler tells its buttons by, buttons 1 to 7; a
// button's stored text matches one of them without regard to case.
const QStringList& ButtonTexts() {
    static const QStringList texts = {QStringLiteral("Actualizar Jerarquías de cuentas"),
                                      QStringLiteral("Datos Adicionales"),
                                      QStringLiteral("Manual de Cuentas"),
                                      QStringLiteral("Centros de costos"),
                                      QStringLiteral("Jerarquías de cuentas"),
                                      QStringLiteral("Adjuntar Jerarquías "),
                                      QStringLiteral("Actualizar Cash Flow")};
    return texts;
}

// The text a toolbar button is known by: its stored identifier when it keeps
// one apart from its caption, else its text.
QString StoredText(const QAction* action) {
    const QVariant id = action->data();
    if (id.typeId() == QMetaType::QString && !id.toString().isEmpty())
        return id.toString();
    return action->text();
}

// Which of the seven buttons the stored text names (1..7), 0 for none.
int ButtonFromText(const QString& stored) {
    const QStringList& texts = ButtonTexts();
    for (int i = 0; i < texts.size(); ++i)
        if (stored.compare(texts[i], Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

} // namespace

void ChartScreen::ActBar1_Click(const QString& word) {
    const QString command = word.toUpper();
    FieldBox* const codeBox = txtFields.empty() ? nullptr : txtFields[0];
    auto focusCode = [&] {
        if (!codeBox)
            return;
        codeBox->setCursorPosition(int(codeBox->text().trimmed().length()));
        codeBox->setFocus();
    };
    ErrorSteps steps(QStringLiteral("Actbar1_Click"));

    if (command == QLatin1String("NUEVO")) {
        if (HayCambios() && !ConfirmaAbandono())
            return;
        // The account on display (the node the tree highlights) before the
        // screen is cleared.
        const QString mostrada = codigoMostrado_;
        if (!steps.run([&] { LimpiarPantalla(); }))
            return;
        EsNuevo = true;
        SoloBorrar = false;
        EsExistente = false;
        steps.run(focusCode);
        // With a title on display and highlighted in the tree, the code box
        // proposes the next free code below it.
        if (MostrarArbol && TreeV && !mostrada.isEmpty())
            steps.run([&] { ProponerCodigoLibre(false, mostrada); });
    } else if (command == QLatin1String("BORRAR")) {
        const bool eraNuevo = EsNuevo;
        const bool eraExistente = EsExistente;
        EsNuevo = false;
        SoloBorrar = true;
        EsExistente = false;
        const bool completed = steps.run([&] { ActualizarDatos(); });
        // A delete that was declined or refused, with the account still on
        // display (a reset clears SoloBorrar), leaves the screen as it was:
        // the tree click and the other commands see the account shown.
        if (SoloBorrar) {
            EsNuevo = eraNuevo;
            EsExistente = eraExistente;
            SoloBorrar = false;
        }
        if (!completed)
            return;
        steps.run(focusCode);
    } else if (command == QLatin1String("GRABAR")) {
        // However the save ends, the screen must not stay in saving mode:
        // the next field exit would skip the display of the typed account.
        // A save that wrote nothing leaves the entry on display (a written
        // one resets the screen): it stays open, so CANCELAR still abandons it.
        Grabando = true;
        const bool completed = steps.run([&] {
            if (ValidarCampos()) {
                const bool modificado = Modificado;
                Modificado = false;
                ActualizarDatos();
                if (EsNuevo || EsExistente) {
                    Modificado = modificado;
                } else if (FieldBox* code = txtFields[0];
                           !code->text().isEmpty() && !code->text().contains(u'-')) {
                    // The level above, left for the next account, shows as
                    // every code on the screen does.
                    code->setText(FormatearCuenta(code->text()));
                    code->setCursorPosition(int(code->text().size()));
                }
            }
        });
        Grabando = false;
        if (!completed)
            return;
        if (CuentaActual.isEmpty())
            steps.run(focusCode);
    } else if (command == QLatin1String("PLANILLA")) {
        steps.run([&] {
            using Kind = SheetColumn::Kind;
            SheetViewer::instance().ShowSheet(
                QStringLiteral("SELECT CODIGO,DV,DESCRIPCION,TITULO,AJUSTE,INDICE,BLOQUEO FROM ") +
                    CheckedName(NombreTabla) +
                    QStringLiteral(" WHERE (DADA_DE_BAJA = 0) ORDER BY CODIGO"),
                SessionInfo::instance().ConnectionText(), QStringLiteral("Plan General de Cuentas"),
                {},
                {{QStringLiteral("CODIGO"), QStringLiteral("Código"), Kind::Code, CodeFormatter()},
                 {QStringLiteral("DV"), QStringLiteral("Dígito Verificador")},
                 {QStringLiteral("DESCRIPCION"), QStringLiteral("Nombre")},
                 {QStringLiteral("TITULO"), QStringLiteral("Título"), Kind::Flag},
                 {QStringLiteral("AJUSTE"), QStringLiteral("Ajustable"), Kind::Flag},
                 {QStringLiteral("INDICE"), QStringLiteral("Indice Utilizado")},
                 {QStringLiteral("BLOQUEO"), QStringLiteral("Bloqueo"), Kind::Flag}});
        });
    } else if (command == QLatin1String("CONSULTAR")) {
        steps.run([&] { ConsultarCampo(); });
    } else if (command == QLatin1String("REPORTE")) {
        steps.run([&] { LlamarReporte(QStringLiteral("Rp_PlanCtas")); });
    } else if (command == QLatin1String("CERRAR")) {
        Form_Unload();
    } else if (command == QLatin1String("CANCELAR")) {
        // An account only looked at is left without a question; one whose
        // boxes differ from what was shown asks first.
        if (!Modificado || (HayCambios() && !ConfirmaAbandono()))
            return;
        Modificado = false;
        if (!steps.run([&] { LimpiarPantalla(); }))
            return;
        if (!steps.run([&] { Generar(NombreTabla); }))
            return;
        steps.run(focusCode);
    }
}

bool ChartScreen::ConfirmaAbandono() {
    return MsgBox(QStringLiteral("¿Está seguro de abandonar la carga de datos?"),
                  MsgIcon::Exclamation, MsgButtons::YesNo, QStringLiteral("Atención!!!"),
                  MsgAnswer::No) == MsgAnswer::Yes;
}

void ChartScreen::Tbar_ButtonClick(int button) {
    if (button < 1 || button > int(TbarButtons.size()) || !TbarButtons[size_t(button - 1)])
        return;
    QAction* const action = TbarButtons[size_t(button - 1)];
    SystemParams& params = SystemParams::instance();
    ErrorSteps steps(QStringLiteral("ButtonClick"));
    auto codeFromBox = [&] {
        const QString text = txtFields.empty() ? QString() : txtFields[0]->text();
        CuentaActual = ErrorReporter::instance().ReplaceText(text, QStringLiteral("-")).trimmed();
    };

    switch (ButtonFromText(StoredText(action))) {
    case 1:
        steps.run([&] {
            if (TreeV) {
                params.FillAccountTree(*TreeV);
                SeguirArbol(codigoMostrado_);
            }
        });
        break;
    case 2:
        if (!steps.run(codeFromBox))
            return;
        if (!EsExistente) {
            MsgBox(QStringLiteral(
                       "Para asignar datos adicionales a esta cuenta debe primero grabarla"),
                   MsgIcon::Critical, MsgButtons::Ok, QStringLiteral("Aviso al Operador!!!"));
            return;
        }
        if (!CuentaActual.isEmpty())
            steps.run([&] { OpenExtraDataScreen(); });
        break;
    case 3:
        // The manual starts on whatever account the session holds.
        steps.run([&] { OpenManualScreen(); });
        break;
    case 4:
        if (!steps.run(codeFromBox))
            return;
        if (!CuentaActual.isEmpty())
            steps.run([&] { OpenCostCentreScreen(); });
        break;
    case 5:
        steps.run([&] { params.ShowHierarchies(); });
        break;
    case 6:
        steps.run([&] { Treev_Estado(action->isChecked()); });
        break;
    case 7: {
        if (CuentaActual.isEmpty())
            return;
        bool found = false;
        if (!steps.run([&] {
                found = SessionInfo::instance().Exists(QStringLiteral("ma_cuentas"), CuentaActual,
                                                       QStringLiteral("codigo"), nullptr, 8);
            }))
            return;
        if (found) {
            if (MsgBox(QStringLiteral("¿Desea actualizar la estructura de Cash-Flow?"),
                       MsgIcon::Question, MsgButtons::YesNo, ApplicationTitle()) == MsgAnswer::Yes)
                steps.run([&] { params.UpdateCashFlow(CuentaActual); });
        } else {
            MsgBox(QStringLiteral("La cuenta ") + CuentaActual +
                       QStringLiteral(" no existe en el Plan General de Cuentas") + QChar(u'\r') +
                       QStringLiteral("Ingrese una cuenta nueva e intentelo de nuevo"),
                   MsgIcon::Critical, MsgButtons::Ok, QStringLiteral("Aviso al Operador..."));
            CuentaActual.clear();
        }
        break;
    }
    default:
        break;
    }
}

bool ChartScreen::ValidarCampos() {
    HayError = false;
    tipoValidado_ = QString();
    lecturaGrabacion_.reset();
    for (size_t i = 0; i < txtFields.size(); ++i) {
        Campo_Valida(int(i), txtFields[i]);
        if (HayError)
            break;
    }
    tipoValidado_.reset();
    return !HayError;
}
