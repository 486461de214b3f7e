#pragma once
// The interface window in a frame-sized MDI area, with a fake port, a fake
// clock and scripted dialogs; the port picker lists the given ports.
#include "FakeClock.h"
#include "FakeSerialPort.h"
#include "ScriptedDialogs.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QMdiArea>
#include <memory>

class StaticPortList final : public PortListSources {
public:
    QStringList Ports;
    QString Folder = "/nonexistent";
    QStringList SystemPorts() const override { return Ports; }
    QString ExecutableFolder() const override { return Folder; }
};

struct InterfaceFixture {
    FakeClock Clock;
    std::shared_ptr<FakeLine> Line = std::make_shared<FakeLine>();
    ScriptedDialogs Dialogs;
    StaticPortList Ports;
    std::unique_ptr<QMdiArea> Area;
    std::unique_ptr<TForm2> Picker;
    TForm1* Form = nullptr;

    explicit InterfaceFixture(QStringList ports = {"ttyUSB0"}, SerialPortFactory factory = {})
    {
        Ports.Ports = std::move(ports);
        Area = std::make_unique<QMdiArea>();
        Area->resize(1044, 762);
        Area->show();
        Picker = std::make_unique<TForm2>(Ports);
        Form = new TForm1(Area.get(), Clock, factory ? std::move(factory) : FakePortFactory(Line),
                          Picker.get());
        // "Open Port" picks the selected port and presses OK.
        Dialogs.OnShowModal = [this](QWidget* w) {
            if (w == Picker.get())
                Picker->Button1Click();
        };
    }
    ~InterfaceFixture()
    {
        Area.reset();  // takes the window with it
    }

    // Opens the port through the picker, as the user does with "Open Port".
    void OpenPort()
    {
        Form->Button1Click();
    }
};
