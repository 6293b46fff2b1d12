#pragma once

class Dataset;
class DatasetGrid;
class Dialogs;
class QWidget;

// The grid of the SDK device rows (`cihaztable`) that both programs show: "Aktif" ticked in place,
// the connect values edited in their cells (each stored at once), the reader's state with its icon
// and read-only. The panel's device window and the management program's door window differ in a
// few captions and in the device number, which the door window keeps out of sight (it gives it).
enum class CihazGridi { Panel, KapiAyar };

// A cell the data module refuses is explained through `dialogs`.
DatasetGrid *cihazGridi(Dataset &cihaztable, CihazGridi pencere, Dialogs &dialogs, QWidget *parent);
