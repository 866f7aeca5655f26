/*
 * Builds the German edition, one constant object that carries the wording, the window's layout,
 * the temperature range and the switches that vary between editions. Most texts are plain
 * literals; the start caption and the about text are joined from the constants and the helper in
 * the unnamed namespace, which keeps those names private to this file, so that another edition can
 * use the same ones. The object is built once, during static initialisation, and does not change
 * afterwards. The initialiser of a global in another source file cannot count on finding it ready,
 * because C++ does not fix the order between files.
 */
#include "controls/edition.h"

namespace sonavel {
namespace {

// Must stay above kGermanEdition: globals of one file are initialised in the order of their
// definitions, and the edition reads this string while it is being built. Defined below it, the
// string would be read before its constructor had run, which is undefined behaviour. The name
// closes the about text between 38 and 7 blanks, a line of 38 + 22 + 7 = 67 characters. Those
// blanks are fixed numbers, so a longer or shorter name changes the length of the line and needs
// them counted again.
const std::string kMaker = "Die Sonavel-Entwickler";
// Goes into two texts, the start caption, where it stands in brackets, and the about text, so a
// change here reaches both. The type matters: the caption begins with a literal, and a literal
// plus a std::string gives a string, while a literal plus a char array does not compile. Both
// texts take a copy while the edition is built, so this constant too has to be defined above it.
// In the about text its line has no blanks around it, so another length moves the right end and
// leaves the start where it is.
const std::string kWebAddress = "https://sonavel.example.org";

// Gives n spaces, with which the lines of the about text are indented by hand: Blanks(31) +
// "Sonavel" + Blanks(9) makes a line of 31 + 7 + 9 = 47 characters. Zero gives an empty string. A
// negative n would become a huge size_t in the string constructor, which then throws
// std::length_error; thrown while a global is initialised, that ends the program through
// std::terminate. The std::string returned also carries the chain of + in the about text: it is
// evaluated from the left, so each literal is added to a string and not to another literal.
std::string Blanks(int n) { return std::string(n, ' '); }

}  // namespace

// Members follow Edition's order, also inside the nested groups. Names in braces stay untranslated
// but may change places: JumpLeftOut has {time} before {seconds}, the English text the reverse.
// Literals split over lines join without a gap, so the space at a break belongs inside the quotes.
// Bounds line up as left, top, width, height: Gauge1 ends at 504 + 321 = 825, Image1 at 210 + 615
// = 825. Entries with a parent count from that box. GroupBox1 and GroupBox2 share one rectangle,
// so move them together. TemperatureRefused spells out −20 and 40, so it changes with
// TemperatureMin and TemperatureMax.
const Edition kGermanEdition = {
    .Name = "Deutsch",
    .ReadBeyondEnd = "Versuch hinter dem Dateiende zu lesen",
    .IntegerOverflow = "Integerüberlauf",
    .DWordOverflowIsError = true,
    .ZeroBlockAlign =
        "Ungültige WAV-Datei: die Blockausrichtung ist 0, die Zahl der Samples ist unbekannt",
    .ZeroSampleRate = "Ungültige WAV-Datei: die Abtastrate ist 0 Hz",
    .UnsupportedFormat = "Nicht unterstütztes WAV-Format",
    .FormatTagWord = "Formatkennung",
    .BitsPerSampleWord = "Bit pro Sample",
    .NotAWavFile = "Keine WAV-Datei",
    .Rf64Container = "RF64 (WAV-Datei über 4 GB)",
    .RifxContainer = "RIFX (WAV-Datei mit Big-Endian-Zahlen)",
    .NoFmtChunk = "kein fmt-Abschnitt vor den Klangdaten",
    .NoChannels = "Ungültige WAV-Datei: der Kopf nennt 0 Kanäle",
    .RateOutOfRange =
        "Ungültige WAV-Datei: eine Abtastrate von {rate} Hz liegt außerhalb von 1 kHz bis 768 kHz",
    .NoSamples = "Die Aufnahme enthält keine Abtastwerte",
    .HeaderSizeWrong = "Datengröße {stated} im Kopf falsch: bis zum Ende gelesen, {found} Werte",
    .NotASoundFile = "keine Tondatei",
    .NoAudioStreamIn = "keine Tonspur in",
    .UnsupportedCodec = "nicht unterstützter Codec",
    .DamagedFile = "beschädigte oder abgeschnittene Datei",
    .RecordingTooLong = "Aufnahme zu lang für den Speicher",
    .DecoderMissing = "die Bibliotheken des Decoders (FFmpeg) lassen sich nicht laden",
    .RecordingLengthOverLimit =
        "{length}; höchstens {limit} davon passen in die {memory}, die eine Aufnahme belegen darf",
    .RecordingOverLimit =
        "länger als die {limit}, die in die {memory} passen, die eine Aufnahme belegen darf",
    .DamagedBlocks = "beschädigte Blöcke ausgelassen: {count} ({seconds} s Ton)",
    .SoundConverted =
        "Abtastrate oder Kanäle wechseln bei {time} s (auf {rate} Hz, "
        "{channels} Kan.); umgerechnet auf die {first_rate} Hz des Anfangs",
    .SilenceFilled =
        "Sprünge in den Zeitstempeln mit Stille gefüllt: {count} ({seconds} s), "
        "der erste bei {time} s",
    .JumpLeftOut =
        "die Zeitstempel springen bei {time} s um {seconds} s, zu weit, um mit "
        "Stille zu füllen; der Ton nach dem Sprung folgt unmittelbar",
    .PartFromWord = "Teil ab",
    .TemperatureInFahrenheit = false,
    .ShowsDegreesC = false,
    .SpeedLabel = "Geschwindigkeit: {kmh} km/h (±{kmh_res} km/h) ",
    .NoSpeedAtZeroFrequencySum =
        "Keine Geschwindigkeit: die beiden markierten Frequenzen liegen symmetrisch um 0 Hz",
    .NoDrawingWidth =
        "Die Grafik ist zu schmal, um Frequenzen zu messen; bitte das Fenster verbreitern",
    .StartCaption = "Sonavel Stereo V2.1 (" + kWebAddress + ")",
    .ReadsCommandLine = false,
    .HasMinimumSize = false,
    .ToolBarHeight = 33,
    .SeparatorWidth = 693,
    .Layout =
        {
            {.name = "ToolButton1", .hint = "WAV-File laden"},
            {.name = "ToolButton2", .hint = "Sound abspielen"},
            {.name = "ToolButton3", .hint = "Berechnung der Grafik"},
            {.name = "ToolButton4", .hint = "Drucken des Fensters"},
            {.name = "MeasureButton",
             .caption = "Messen",
             .hint = "Geschwindigkeit der ganzen Aufnahme automatisch messen (Strg+M)"},
            {.name = "SaveResultsButton",
             .hint = "Ergebnisse speichern: die bisher gemessenen Überflüge als CSV oder JSON"},
            {.name = "IntensityButton",
             .caption = "Intensität",
             .hint = "Pegel über dem Rauschen zeigen, wie die Messung sie sieht (Strg+I)"},
            {.name = "ListenButton",
             .caption = "Hören",
             .hint = "Dem Mikrofon zuhören: jeden Überflug messen, sobald er vorbei ist, und den "
                     "Ton aufheben (Strg+L)"},
            {.name = "ToolButton8", .hint = "Info"},
            {.name = "ToolButton5", .hint = "Ende"},
            {.name = "KanalRadioGroup",
             .bounds = {16, 40, 89, 89},
             .caption = "Tonkanal",
             .hint = "Auswahl der Tonspur",
             .items = {"links", "rechts", "beide"}},
            {.name = "GrafikRadio",
             .bounds = {112, 40, 89, 89},
             .caption = "Grafikmode",
             .hint = "Grafikmodeauswahl",
             .items = {"3D", "2D", "1D"}},
            {.name = "GenauRadioGroup",
             .bounds = {16, 136, 89, 73},
             .caption = "Genauigkeit",
             .hint = "Genauigkeit der Grafikberechnung",
             .items = {"norm", "fein"}},
            {.name = "PCheckbox",
             .bounds = {120, 144, 81, 25},
             .caption = "IQ-Phase",
             .hint = "Phase als Farbe anzeigen"},
            {.name = "CFARCheckBox",
             .bounds = {120, 176, 73, 25},
             .caption = "const. PPL",
             .hint = "Umschalten des Anzeigefilters"},
            {.name = "GroupBox1", .bounds = {16, 216, 185, 65}, .caption = "Schwellwert"},
            {.name = "LimTrackBar",
             .parent = "GroupBox1",
             .bounds = {8, 16, 169, 25},
             .hint = "LimitSchwelle"},
            {.name = "LimLabel", .parent = "GroupBox1", .bounds = {15, 44, 0, 0}},
            {.name = "GroupBox2", .bounds = {16, 216, 185, 65}, .caption = "Punkte pro Linie"},
            {.name = "CFARTrackBar",
             .parent = "GroupBox2",
             .bounds = {8, 16, 169, 25},
             .hint = "Punkte pro Linie"},
            {.name = "CFARLabel", .parent = "GroupBox2", .bounds = {19, 44, 0, 0}},
            {.name = "GroupBox3", .bounds = {16, 288, 185, 65}, .caption = "FFT-Filter-Zahl"},
            {.name = "TrackBar1",
             .parent = "GroupBox3",
             .bounds = {8, 16, 169, 25},
             .hint = "Auflösung der FFT"},
            {.name = "FFTLabel", .parent = "GroupBox3", .bounds = {20, 44, 0, 0}},
            {.name = "Label1", .bounds = {212, 48, 0, 0}, .font_pixels = 13, .emphasised = true},
            {.name = "Gauge1", .bounds = {504, 48, 321, 17}},
            {.name = "Image1",
             .bounds = {210, 74, 615, 271},
             .hint = "klicken zur Geschwindigkeitsmessung"},
            {.name = "Label2",
             .bounds = {24, 360, 0, 0},
             .caption = "Lufttemperatur:",
             .font_pixels = 13},
            {.name = "SpinEdit1",
             .bounds = {120, 360, 57, 22},
             .hint = "Lufttemperatur bei der Tonaufname",
             .font_pixels = 13},
            {.name = "AnnotateCheckBox",
             .bounds = {222, 8, 150, 17},
             .caption = "Beschriftete Kopien",
             .hint = "Gespeicherte (Strg+S) und kopierte (Strg+C) Grafik mit Skalen, Dateiname, "
                     "Temperatur und Ergebnis"},
            {.name = "lblReadout", .bounds = {430, 5, 340, 16}, .font_pixels = 12},
            {.name = "lblSnapped", .bounds = {590, 50, 235, 16}, .font_pixels = 12},
            {.name = "lblMeasured",
             .bounds = {212, 358, 613, 16},
             .hint = "Zum Kopieren markieren; ein Doppelklick zeigt den nächsten Vorbeiflug "
                     "außerhalb des gezeigten Teils",
             .font_pixels = 12},
        },
    .TemperatureMin = -20,
    .TemperatureMax = 40,
    .TemperatureStart = 15,
    .AboutText = Blanks(31) + "Sonavel" + Blanks(9) + "\r" +                         //
                 Blanks(8) + "Geschwindigkeitsmessung für Modellflugzeuge" + "\r" +  //
                 Blanks(35) + "Version 2.1" + Blanks(5) + "\r" +                     //
                 "neueste Version unter " + kWebAddress + "\r" +                     //
                 "\r" +                                                              //
                 Blanks(38) + kMaker + Blanks(7),
    .Measure =
        {
            .CancelCaption = "Abbrechen",
            .CancelHint = "Messung abbrechen (Esc)",
            .Measuring = "Messe…",
            .Measured = "Gemessen: ",
            .Pass = "{kmh} km/h ({low}–{high}), kleinster Abstand {distance} m bei {time} s, "
                    "f0 {f0} Hz",
            .OutsidePart = ", außerhalb des gezeigten Teils",
            .PassSeparator = " | ",
            .NoApproach = "Anflug nicht aufgenommen",
            .NoRecede = "Abflug nicht aufgenommen",
            .LargeResiduals = "Töne streuen stark",
            .StrongDrift = "Motordrehzahl schwankt stark",
            .NoFlyBy = "Kein Vorbeiflug gefunden",
            .TooShort = "Zu wenig Ton zum Messen",
            .Cancelled = "Abgebrochen",
            .TemperatureAssumed = "Temperatur angenommen",
            .EdgeOfSound = "Stufe am Rand des Tons",
            .ModelChoice = "Tonhöhe mehrdeutig",
            .PitchWanders = "Motorton wandert",
            .LostTones = "die Töne ließen sich nicht durch den Vorbeiflug verfolgen",
            .SteadyTones = "gleichbleibende Töne erklären den Klang ebenso gut wie ein Vorbeiflug",
            .WideScatter = "die Töne streuen viel stärker um die Kurve, als ein Vorbeiflug zulässt",
            .OneSide = "nur eine Seite des Vorbeiflugs enthält die Töne",
            .OneHarmonic =
                "nur eine Harmonische war zu hören, vielleicht wurden zwei Klänge verbunden",
            .Distance = "der kleinste Abstand läge außerhalb von 1 bis 250 m",
            .SpeedOutOfRange = "die Geschwindigkeit liegt außerhalb des gesuchten Bereichs",
            .AmbiguousHarmonics = "eine andere Zählung der Harmonischen passt ebenso gut, mit "
                                  "anderer Geschwindigkeit",
            .Glide = "ein abwärts gleitender Ton, der dann abbricht, erklärt den Klang ebenso gut "
                     "wie ein Vorbeiflug",
            .Loudness = "der Klang ist nicht beim kleinsten Abstand am lautesten",
            .NotConverged = "die Anpassung fand keine stabile Kurve",
            .WideInterval = "das 95-%-Intervall ist breiter als ±25 %",
            .CurveMisplaced = "die angepasste Kurve verfehlt den Ton, wo die Suche ihn sah",
            .OneWayGlide = "der Ton gleitet nur in eine Richtung, keine Seite kommt zur Ruhe",
            .Candidate = " (bester Kandidat bei {time} s, {approach} → {recede} Hz)",
        },
    .Hand =
        {
            .Readout = "{f} Hz   {t} s",
            .ReadoutOnLine = "Linie {f} Hz   {t} s",
            .Snapped = "Zwei Klicks: {kmh} ({low}–{high}) km/h",
            .NoLineToSnap = "Zwei Klicks: keine Linie beim Klick",
        },
    .Panel =
        {
            .Measured = "Gemessene Geschwindigkeit",
            .MeasuredPass = "Gemessene Geschwindigkeit, Vorbeiflug {n}",
            .NotYet = "Noch nicht gemessen: Messen drücken (Strg+M) oder mit Strg einen Ton in der "
                      "Grafik anklicken",
            .Measuring = "Messe…",
            .NoSpeed = "Keine gemessene Geschwindigkeit",
            .SpeedKmh = "{kmh} km/h",
            .SpeedMph = "",
            .Interval = "95 %: {low}–{high} km/h",
            .TemperatureGiven = "Lufttemperatur {temperature}",
            .TemperatureAssumed = "Lufttemperatur {temperature}, angenommen: bitte einstellen",
            .Closest = "Kleinster Abstand {distance} m bei {time} s",
            .OutsidePart = "Außerhalb des gezeigten Teils",
            .TwoClicks = "Zwei-Klick-Ablesung",
            .TwoClickSpeed = "{kmh} km/h (95 %: {low}–{high})",
            .ReadsLow = "Liest um den Winkel zu den Klickzeiten zu niedrig",
            .ReadsLowOnCurve = "Liest um den Winkel zu den Klickzeiten zu niedrig: {angle} km/h "
                               "auf der gemessenen Kurve",
            .NoLineNearClick = "Keine Linie bei einem Klick",
            .TemperatureRefused = "{value} nicht übernommen: −20 bis 40 °C",
        },
    .Intensity =
        {
            .Readout = "{f} Hz   {t} s   {db} dB",
            .LegendUnit = "dB",
            .Computing = "Berechne das Spektrogramm",
            .NoRecording = "Keine Aufnahme",
            .Hint = "Rad: Frequenzen zoomen, Strg+Rad: Zeiten; ziehen zum Verschieben; "
                    "Doppelklick oder Pos1: alles zeigen",
        },
    .Playback =
        {
            .CannotOpen = "Das Tongerät \"{device}\" lässt sich nicht öffnen",
            .Failed = "Die Wiedergabe über das Tongerät \"{device}\" ist fehlgeschlagen",
            .CannotPlay = "Das Tongerät \"{device}\" kann {what} nicht abspielen",
            .ThisRecording = "diese Aufnahme",
            .InterleavedSamples = "verschränkte Samples",
            .Int16Samples = "16-Bit-Samples",
            .FloatSamples = "Gleitkomma-Samples",
            .Channels = "{n} Kanäle",
            .Rate = "{n} Hz",
        },
    .Capture =
        {
            .NoDevice = "Es gibt keinen Toneingang \"{device}\"",
            .DeviceBusy = "Der Toneingang \"{device}\" wird von einem anderen Programm belegt",
            .CannotOpen = "Der Toneingang \"{device}\" lässt sich nicht öffnen",
            .CannotCapture = "Der Toneingang \"{device}\" kann keine 16-Bit-Samples in einem "
                             "oder zwei Kanälen aufnehmen",
            .Disappeared = "Der Toneingang \"{device}\" ist während des Zuhörens verschwunden; "
                           "der bis dahin aufgenommene Ton bleibt erhalten",
            .Failed = "Die Aufnahme über den Toneingang \"{device}\" ist fehlgeschlagen",
            .Overrun =
                "Ton vom Toneingang \"{device}\" ging verloren, weil der Rechner nicht nachkam "
                "(bisher {count}-mal); das Zuhören geht weiter",
        },
    .Listen =
        {
            .Status = "Aufnahme {time}   {rate} Hz, {channels} Kan.   {device}",
            .Level = "Pegel",
            .Waiting = "Warte auf Ton von {device}",
            .Columns = {"Zeit", "Tempo", "95 %", "Abstand"},
            .Speed = "{kmh} km/h",
            .Interval = "{low}-{high}",
            .Distance = "{distance} m",
            .Refused = "verworfen",
            .Copy = "Kopieren",
            .CopyAll = "Alle Zeilen kopieren",
            .DefaultInput = "Standard-Eingang des Desktops",
            .Device = "Hören über",
            .Ended = "{reason}. Der Ton bis dahin steht in \"{file}\"",
            .CannotWrite = "Die Aufnahme \"{file}\" lässt sich nicht schreiben ({reason}); das "
                           "Zuhören ist beendet, das Geschriebene bleibt erhalten",
            .CannotWriteTable = "Die Tabelle der Überflüge lässt sich nicht schreiben ({reason}); "
                                "das Zuhören geht weiter",
            .CannotCreate = "In \"{folder}\" lässt sich keine Aufnahme anlegen: {reason}",
            .NoFolder = "Der Ordner für die Aufnahmen \"{folder}\" lässt sich nicht anlegen",
        },
    .Desktop =
        {
            .AllRecordingsFilter = "Alle Ton- und Videodateien",
            .PrinterNotStarted = "Der Drucker ließ sich nicht starten",
            .SavePictureTitle = "Grafik speichern",
            .CannotWritePicture = "Die Grafik lässt sich nicht nach \"{path}\" schreiben",
            .QtLanguage = "de",
        },
    .Load =
        {
            .CannotOpen = "\"{file}\" lässt sich nicht öffnen: {reason}",
            .Failed = "\"{file}\" konnte nicht geladen werden: {reason}",
            .NoSound = "\"{file}\" enthält keinen Ton: die Aufnahme hat keine Abtastwerte",
            .Named = "\"{file}\": {reason}",
            .NotFound = "die Datei gibt es nicht",
            .NoPermission = "keine Leseberechtigung",
            .IsFolder = "das ist ein Ordner",
            .NotRegularFile = "das ist keine gewöhnliche Datei",
            .OtherOpenReason = "Fehler des Betriebssystems",
            .InvalidData = "ungültige Daten",
            .EndOfData = "die Datei endet vorzeitig",
            .OutOfMemory = "zu wenig Speicher",
            .NotSupported = "nicht unterstützte Kodierung",
            .OtherDecoderReason = "Fehler beim Dekodieren",
        },
    .Results =
        {
            .SaveResultsTitle = "Ergebnisse speichern",
            .NoResults = "Noch nichts zu speichern: kein Überflug gemessen",
            .CannotWriteResults = "Die Ergebnisse lassen sich nicht nach \"{path}\" schreiben",
            .TemperatureWord = "Luft",
        },
};

}  // namespace sonavel
