<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>MainWindow</name>
    <message>
        <source>The download was cancelled.</source>
        <translation>下载已取消。</translation>
    </message>
    <message>
        <source>Failed to download data.</source>
        <translation>下载数据失败。</translation>
    </message>
    <message>
        <source>The data is empty.</source>
        <translation>数据为空。</translation>
    </message>
    <message>
        <source>Downloaded %1 of the %2 samples the logger announced.</source>
        <translation>已下载 %1 个样本，记录仪报告共有 %2 个。</translation>
    </message>
    <message>
        <source>Successful to download data.</source>
        <translation>下载数据成功。</translation>
    </message>
    <message>
        <source>The history is empty.</source>
        <translation>历史记录为空。</translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parameters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>XLS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Manual</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tempora</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (demo)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No logger connected. Plug the logger in; it is connected by itself.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Equipments:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot open %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No permission to open the logger&apos;s port %1: install the Logdesk package or join the dialout group.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The logger is plugged in, but your user may not open its port %1.

Install the Logdesk package: its udev rule gives the user at the desktop access to the logger. Then plug the logger in again.

Or ask your administrator to add you to the dialout group (sudo adduser %2 dialout), then log out and in again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The logger did not answer. Check the cable and read again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to stop recording!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to write parameters!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Successful to write parameters.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changes will take effect when you restart application.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The user manual &quot;%1&quot; was not found. It is looked for in the working folder, next to the program and in %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The user manual could not be opened. Open &quot;%1&quot; with a PDF viewer.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OptionDialog</name>
    <message>
        <source>Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>English</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TitleBar</name>
    <message>
        <source>Program icon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
