#include "chartscreen.h"

#include "bars.h"
#include "dataerror.h"
#include "errorreporter.h"
#include "estructura.h"
#include "fieldbox.h"
#include "systemparams.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// A flag column "equals True": Null and 0 do not.
bool Verdadero(const QVariant& value) {
    return !value.isNull() && value.toBool();
}

} // namespace

// Shows the current row. Without a current row (past either end of the set)
// it stops silently and the controls keep what they had; any other failure
// is reported and the operator may retry, skip the step or leave.
void ChartScreen::AsignarDatos() {
    auto& reporter = ErrorReporter::instance();
    ErrorSteps steps(QStringLiteral("AsignarDatos"));
    bool sinFila = false;
    auto paso = [&](const std::function<void()>& fn) {
        const bool seguir = steps.run([&] {
            try {
                fn();
            } catch (const DataError& e) {
                if (e.number() != DataError::NoCurrentRow)
                    throw;
                sinFila = true;
            }
        });
        return seguir && !sinFila;
    };
    auto valor = [this](const char* columna) { return rs.value(QString::fromLatin1(columna)); };

    if (!paso([this] { EsExistente = true; }))
        return;
    for (FieldBox* box : txtFields) {
        if (!paso([&] {
                const QString campo = box->dataField();
                const QVariant v = rs.value(campo);
                if (campo.trimmed().compare(QStringLiteral("CODIGO"), Qt::CaseInsensitive) == 0)
                    box->setText(FormatearCuenta(reporter.NullToEmpty(v).trimmed()));
                else
                    box->setText(reporter.NullToEmpty(v));
            }))
            return;
    }
    if (!paso([&] {
            // Selecting the option runs the type rule first; the label ends
            // with the value set here.
            if (Verdadero(valor("TITULO"))) {
                SeleccionarTipoCuenta(1);
                LblDV->clear();
            } else {
                SeleccionarTipoCuenta(0);
                LblDV->setText(reporter.NullToEmpty(valor("dv")));
            }
        }))
        return;
    bool ajuste = false;
    if (!paso([&] { ajuste = Verdadero(valor("AJUSTE")); }))
        return;
    if (ajuste) {
        if (!paso([this] { CHKAjustable->setChecked(true); }) ||
            !paso([this] { CmbIndices->show(); }))
            return;
        // The stored index counts the entries from 1; 0 leaves no entry
        // selected (position -1), as a save of an unselected list reads it.
        if (!paso([&] {
                const QString texto = reporter.NullToEmpty(valor("INDICE")).trimmed();
                bool ok = false;
                const int indice = texto.toInt(&ok);
                if (!ok || indice < 0 || indice > CmbIndices->count())
                    throw std::out_of_range(QStringLiteral("El índice de ajuste \"%1\" de la "
                                                           "cuenta no está en la lista de índices")
                                                .arg(texto)
                                                .toStdString());
                CmbIndices->setCurrentIndex(indice - 1);
            }))
            return;
    } else {
        if (!paso([this] {
                CHKAjustable->setChecked(false);
                CmbIndices->hide();
                CmbIndices->setCurrentIndex(0);
            }))
            return;
    }
    if (!paso([&] { ChkBloqueo->setChecked(Verdadero(valor("BLOQUEO"))); }))
        return;
    // First matching case only; a Null flag is not True and keeps "none"
    // from being chosen, so the options stay as they were.
    if (!paso([&] {
            const QVariant compras = valor("LIBRO_IVA_COMPRAS");
            const QVariant ventas = valor("LIBRO_IVA_VENTAS");
            if (Verdadero(compras))
                SeleccionarLibro(1);
            else if (Verdadero(ventas))
                SeleccionarLibro(2);
            else if (!compras.isNull() && !ventas.isNull())
                SeleccionarLibro(0);
        }))
        return;
    if (!paso([&] { ChkBdu->setChecked(Verdadero(valor("Bienes"))); }))
        return;
    // A dropped account is marked while it is on display.
    paso([&] { LblBaja->setVisible(Verdadero(valor("Dada_De_Baja"))); });
}

void ChartScreen::SeleccionarTipoCuenta(int index) {
    QRadioButton* option = OptTipoCuenta.at(size_t(index));
    if (option->isChecked())
        OptTipoCuenta_Click(index);
    else
        option->setChecked(true); // the group's toggle runs the rule
}

void ChartScreen::SeleccionarLibro(int index) {
    grpLibros->setExclusive(false);
    for (int i = 0; i < int(optLibros.size()); ++i)
        optLibros[size_t(i)]->setChecked(i == index);
    grpLibros->setExclusive(true);
}

// The type rule. "Título" disables the flags that a title account cannot
// carry but keeps their values, the adjustment and its index included: an
// operator passing over "Título" on the way back to "Imputable" finds them as
// they were. A title's save writes the adjustment off whatever the boxes hold.
void ChartScreen::OptTipoCuenta_Click(int index) {
    std::vector<std::function<void()>> pasos;
    if (index == 0) {
        pasos = {
            [this] { CHKAjustable->setEnabled(true); },
            [this] { ChkBloqueo->setEnabled(true); },
            [this] { ChkBdu->setEnabled(true); },
            [this] {
                CmbIndices->setEnabled(true);
                CmbIndices->setVisible(CHKAjustable->isChecked());
            },
            [this] {
                LblDV->setText(
                    QString::number(SystemParams::instance().CheckDigit(CodigoTecleado)));
            },
            [this] { TbarButtons[3]->setEnabled(true); },
            [this] {
                for (QRadioButton* o : optLibros)
                    o->setEnabled(true);
            },
        };
    } else if (index == 1) {
        pasos = {
            [this] { CHKAjustable->setEnabled(false); },
            [this] { ChkBloqueo->setEnabled(false); },
            [this] { ChkBdu->setEnabled(false); },
            [this] { CmbIndices->setEnabled(false); },
            [this] { LblDV->setText(QStringLiteral("0")); },
            [this] { TbarButtons[3]->setEnabled(false); },
            [this] {
                for (QRadioButton* o : optLibros)
                    o->setEnabled(false);
            },
        };
    }
    ErrorSteps steps(QStringLiteral("OptTipoCuenta"));
    for (const auto& paso : pasos)
        if (!steps.run(paso))
            return;
}

// "SI" while checked, "NO" while not; the adjustment box also shows or
// hides the index list.
void ChartScreen::CheckBox_Click(QCheckBox* box) {
    const bool marcado = box->checkState() != Qt::Unchecked;
    box->setText(marcado ? QStringLiteral("SI") : QStringLiteral("NO"));
    if (box == CHKAjustable)
        CmbIndices->setVisible(marcado);
}
