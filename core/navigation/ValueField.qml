import QtQuick
import Bervasto.Ui

// A drop-down over [{ value, label }] options (see enumOptions) that shows the option of `value`,
// also after a pick and when the options change; a value no option has shows no selection. A pick
// is announced by `picked(value)`; the owner stores it and the field follows.
DropDownField {
    id: field

    property var value

    signal picked(var value)

    function _indexOf(value, options) {
        if (!options)
            return -1
        for (let i = 0; i < options.length; ++i)
            if (options[i].value === value)
                return i
        return -1
    }

    textRole: "label"
    currentIndex: _indexOf(value, model)
    onActivated: index => field.picked(model[index].value)
}
