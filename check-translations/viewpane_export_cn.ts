<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>HistoryListModel</name>
    <message>
        <source>The download holds no samples.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The history folder cannot be used. Check that it exists and that you may write to it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file could not be written. Check the free space on the disk.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file no longer exists.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This is not a regular file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This file is not a stored download.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is damaged and cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file was stored by a newer version of this program. Update the program to open it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file could not be deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unreadable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1  ID %2  SN %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ALARM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Period</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Samples</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verdict</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ReportExporter</name>
    <message>
        <source>Excel workbook (*.xlsx)</source>
        <translation>Excel 工作簿 (*.xlsx)</translation>
    </message>
    <message>
        <source>CSV file (*.csv)</source>
        <translation>CSV 文件 (*.csv)</translation>
    </message>
    <message>
        <source>PDF report (*.pdf)</source>
        <translation>PDF 报告 (*.pdf)</translation>
    </message>
    <message>
        <source>Export to a spreadsheet</source>
        <translation>导出为电子表格</translation>
    </message>
    <message>
        <source>Export a PDF report</source>
        <translation>导出 PDF 报告</translation>
    </message>
    <message>
        <source>Writing %1 ...</source>
        <translation>正在写入 %1 ...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>The export was saved as %1.</source>
        <translation>导出已保存为 %1。</translation>
    </message>
    <message>
        <source>The export failed. %1</source>
        <translation>导出失败。%1</translation>
    </message>
</context>
<context>
    <name>SampleChart</name>
    <message>
        <source>Show all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the whole recording (Home)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the whole recording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chart of temperature and humidity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mouse wheel or + and - zoom, drag or the arrow keys pan, Home shows everything, a click selects the nearest sample</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Values at the cursor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Temperature (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Humidity (%RH)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Humidity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Marks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move the mouse over the chart to read the values</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1   Temperature %2 %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>   Humidity %1 %RH</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SampleTableModel</name>
    <message>
        <source>invalid time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Above the high alarm threshold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Below the low alarm threshold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Temperature (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Humidity (%RH)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SummaryView</name>
    <message>
        <source>%1 d</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 h</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ALARM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The key may stop recording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The key may not stop recording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Summary</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Overall verdict: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Overall verdict:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logger</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Model</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time zone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First sample</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last sample</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (the logger announced %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Samples</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Interval</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Values</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>none</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minimum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Average</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mean kinetic temperature</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Humidity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alarms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>High temperature</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Low temperature</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>High humidity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Low humidity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Threshold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Single: one excursion of at least %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Accumulate: %1 out of range in total</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Excursions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Longest</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Total out of range</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First out of range</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Viewpane</name>
    <message>
        <source>Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data view</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close the data view</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only out-of-range samples</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show only samples beyond an alarm threshold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Samples</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Summary</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No data shown yet. Download from the logger, or open a stored download on the History tab.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stored downloads</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the selected download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete the selected download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read the history folder again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logger</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1   ID %2   SN %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No history folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No stored downloads in %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n stored download(s) in %1. Double-click one to open it.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>%1 %2</source>
        <comment>two sentences in a row</comment>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) cannot be read; select one to see why.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>The stored download %1 cannot be opened.
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the download of %1 (%2 samples, %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete %1 from the history? This cannot be undone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be deleted.
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading the logger…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished">取消</translation>
    </message>
    <message>
        <source>Download progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading the samples…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading the logger: step %1 of %2…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting for the logger&apos;s drive to appear: %1 of at most %2 seconds…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopping the download…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some of the logger&apos;s settings or alarm information could not be read, so the thresholds and figures may not match the logger. This download was not stored in the history: download again to store it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download could not be stored in the history. %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This recording had been downloaded before: the earlier download in the history was replaced by this one, which holds at least the same samples.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export</source>
        <translation type="unfinished">导出</translation>
    </message>
    <message>
        <source>Exporting is not available in this version of the program.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
