#include "clirunner.h"
#include "recordfields.h"

QString cliHelpText()
{
    return QStringLiteral(
R"(Usage: logdesk-cli [--port PATH] [--volume DIR] [--verbose] COMMAND [ARGS]

Reads and writes the settings of a USB temperature and humidity logger, starts and stops its
recording and downloads its samples. Results are printed as JSON on standard output; messages
go to standard error.

Options (before or after the command):
  --port PATH      use this serial device (any tty, a pseudo-terminal included) instead of
                   searching for a logger by its USB identity; opened 115200 8N1, no flow control.
                   Without it the first logger port found is used.
  --volume DIR     use DIR as the root of the logger's storage volume instead of searching for
                   it. The download waits for DIR to appear as it would for the volume.
  --csv FILE       (download) also write the samples to FILE as CSV
  --verbose        show the debug log on standard error (frames in hexadecimal), for support
  -h, --help       show this text
  --version        show the version

Commands:
  ports                  one line per logger port found: "<portName>\t<description>";
                         exit 3 when none is found
  read                   reads the settings; prints {"device": {...}}
  write FIELD=VALUE...   reads the settings, sets the named fields on that copy, writes it
                         (writeFlag 1) and reads again; prints {"device": {...}} as read back
  start                  reads the settings, then starts recording; prints {"device": {...}}
                         as read afterwards
  stop                   reads the settings, then stops recording (a software start mode is
                         cleared, others stay); prints {"device": {...}} as read afterwards
  download [--csv FILE]  reads the settings, the store and alarm information and the mark,
                         then imports the samples from the CSV file on the logger's volume;
                         prints {"device": {...}, "data": {...}, "records": [...], "marks": [...]}

JSON:
  "device" holds every setting under its field name (the FIELD names of write), "data" the
  store and alarm information. Temperatures are in degrees Celsius and humidities in %RH,
  whatever unit the logger displays. Date-times are local time as "yyyy-MM-ddTHH:mm:ss", or
  null when the logger's value is not a valid date-time. updateTime is true or false; every
  other number is a JSON number, texts are JSON strings. "records" and "marks" are arrays of
  {"time": T, "temperature": x, "humidity": y}, one per line, in the logger's order; the
  download output is written record by record.

CSV (--csv):
  a header line "time,temperature,humidity", then one line per sample: the time as
  yyyy-MM-ddTHH:mm:ss (empty when the logger's time stamp could not be read), the temperature
  in degrees Celsius, the humidity in %RH; "\n" line ends, UTF-8. The file is replaced only
  when the whole download succeeded.

Fields of write (FIELD=VALUE, values in the JSON forms above, without quotes):
%1
  Thresholds are written to the nearest 0.01 degree and 0.1 %RH. A description longer than
  the logger keeps is cut at a character boundary, with a warning.

Exit codes:
  0  success
  1  the logger did not answer, or a command of the sequence failed (the output says which);
     a failed write may have changed some settings
  2  usage error: unknown command, option, field or value (the message names it), or the
     --csv file or the standard output cannot be written
  3  no logger found, or its port cannot be opened (the message gives the reason)
  4  the sample import failed: no volume, no CSV file in its top folder, or the file could
     not be read

Examples:
  logdesk-cli read
  logdesk-cli write interval=600 highTemp=30.5 description="cold room 2"
  logdesk-cli write deviceTime=now updateTime=true
  logdesk-cli --port /dev/ttyACM0 download --csv samples.csv > download.json
)")
        .arg(writableFieldsHelp());
}
