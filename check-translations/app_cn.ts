<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>MainWindow</name>
    <message>
        <source>Toolbar</source>
        <translation>工具栏</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Parameters</source>
        <translation>参数设置</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下载数据</translation>
    </message>
    <message>
        <source>History</source>
        <translation>历史记录</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>选项</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>XLS</source>
        <translation>XLS</translation>
    </message>
    <message>
        <source>PDF</source>
        <translation>PDF</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止记录</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>用户手册</translation>
    </message>
    <message>
        <source>Tempora</source>
        <translation>Tempora</translation>
    </message>
    <message>
        <source>%1 (demo)</source>
        <translation>%1（演示）</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Cannot open %1: %2</source>
        <translation>无法打开 %1：%2</translation>
    </message>
    <message>
        <source>No permission to open the logger&apos;s port %1: install the Logdesk package or join the dialout group.</source>
        <translation>没有打开记录仪端口 %1 的权限：请安装 Logdesk 软件包，或加入 dialout 用户组。</translation>
    </message>
    <message>
        <source>The logger is plugged in, but your user may not open its port %1.

Install the Logdesk package: its udev rule gives the user at the desktop access to the logger. Then plug the logger in again.

Or ask your administrator to add you to the dialout group (sudo adduser %2 dialout), then log out and in again.</source>
        <translation>记录仪已连接，但当前用户无权打开其端口 %1。

请安装 Logdesk 软件包：其中的 udev 规则让桌面前的用户可以使用记录仪。安装后请重新插入记录仪。

或者请管理员将您加入 dialout 用户组（sudo adduser %2 dialout），然后注销并重新登录。</translation>
    </message>
    <message>
        <source>Equipments:</source>
        <translation>设备：</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>已连接</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>已断开</translation>
    </message>
    <message>
        <source>The logger did not answer. Check the cable and read again.</source>
        <translation>记录仪没有应答。请检查连接线后重新读取。</translation>
    </message>
    <message>
        <source>Failed to stop recording!</source>
        <translation>停止记录失败！</translation>
    </message>
    <message>
        <source>Failed to write parameters!</source>
        <translation>写入参数失败！</translation>
    </message>
    <message>
        <source>Successful to write parameters.</source>
        <translation>参数写入成功。</translation>
    </message>
    <message>
        <source>Changes will take effect when you restart application.</source>
        <translation>更改将在重新启动程序后生效。</translation>
    </message>
    <message>
        <source>The user manual &quot;%1&quot; was not found. It is looked for in the working folder, next to the program and in %2.</source>
        <translation>未找到用户手册“%1”。程序会在工作目录、程序所在目录和 %2 中查找。</translation>
    </message>
    <message>
        <source>The user manual could not be opened. Open &quot;%1&quot; with a PDF viewer.</source>
        <translation>无法打开用户手册。请用 PDF 阅读器打开“%1”。</translation>
    </message>
    <message>
        <source>No logger connected. Plug the logger in; it is connected by itself.</source>
        <translation>未连接记录仪。插入记录仪后程序会自动连接。</translation>
    </message>
    <message>
        <source>The download was cancelled.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to download data.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The data is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloaded %1 of the %2 samples the logger announced.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Successful to download data.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The history is empty.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OptionDialog</name>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>简体中文</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>TitleBar</name>
    <message>
        <source>Program icon</source>
        <translation>程序图标</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>最大化</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>还原</translation>
    </message>
</context>
</TS>
