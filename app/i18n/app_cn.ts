<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>LoggerOverview</name>
    <message>
        <source>Logger overview</source>
        <translation>记录仪概览</translation>
    </message>
    <message>
        <source>%1 h</source>
        <translation>%1 小时</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1 分钟</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 秒</translation>
    </message>
    <message>
        <source>%1 days</source>
        <translation>%1 天</translation>
    </message>
    <message>
        <source>in step with this PC</source>
        <translation>与本机时间一致</translation>
    </message>
    <message>
        <source>%1 ahead of this PC</source>
        <translation>比本机快 %1</translation>
    </message>
    <message>
        <source>%1 behind this PC</source>
        <translation>比本机慢 %1</translation>
    </message>
    <message>
        <source>%1 %2, off</source>
        <translation>%1 %2，关闭</translation>
    </message>
    <message>
        <source>%1 %2, %3, at once</source>
        <translation>%1 %2，%3，立即报警</translation>
    </message>
    <message>
        <source>%1 %2, %3, after %4</source>
        <translation>%1 %2，%3，延时 %4</translation>
    </message>
    <message>
        <source>Serial number %1</source>
        <translation>序列号 %1</translation>
    </message>
    <message>
        <source>Recording since %1, every %2</source>
        <translation>自 %1 起记录中，每 %2一次</translation>
    </message>
    <message>
        <source>Recording, every %1</source>
        <translation>记录中，每 %1一次</translation>
    </message>
    <message>
        <source>Waiting to start at %1, then every %2</source>
        <translation>等待于 %1 开始，之后每 %2一次</translation>
    </message>
    <message>
        <source>Waiting for the key: press the logger&apos;s key to start recording</source>
        <translation>等待按键：按下记录仪的按键开始记录</translation>
    </message>
    <message>
        <source>Stopped: the memory is full</source>
        <translation>已停止：存储已满</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>已停止</translation>
    </message>
    <message>
        <source>1 sample stored</source>
        <translation>已存储 1 条记录</translation>
    </message>
    <message>
        <source>%1 samples stored</source>
        <translation>已存储 %1 条记录</translation>
    </message>
    <message>
        <source>no room left</source>
        <translation>无剩余空间</translation>
    </message>
    <message>
        <source>Alarm limits</source>
        <translation>报警限值</translation>
    </message>
    <message>
        <source>High temperature</source>
        <translation>高温</translation>
    </message>
    <message>
        <source>Low temperature</source>
        <translation>低温</translation>
    </message>
    <message>
        <source>High humidity</source>
        <translation>高湿</translation>
    </message>
    <message>
        <source>Low humidity</source>
        <translation>低湿</translation>
    </message>
    <message>
        <source>Clock</source>
        <translation>时钟</translation>
    </message>
    <message>
        <source>Logger clock %1 (%2), %3</source>
        <translation>记录仪时钟 %1（%2），%3</translation>
    </message>
    <message>
        <source>To set the logger&apos;s clock to this PC&apos;s, open Parameters and write them.</source>
        <translation>要将记录仪时钟设为本机时间，请打开“参数设置”并写入。</translation>
    </message>
    <message>
        <source>The logger&apos;s clock was not read.</source>
        <translation>未能读取记录仪的时钟。</translation>
    </message>
    <message>
        <source>Download reads the samples; Parameters changes the settings.</source>
        <translation>“下载数据”读取记录数据；“参数设置”修改设置。</translation>
    </message>
    <message>
        <source>No logger connected</source>
        <translation>未连接记录仪</translation>
    </message>
    <message>
        <source>Plug the logger into a USB port of this PC. It is connected by itself within a few seconds.</source>
        <translation>请将记录仪插入本机的 USB 端口，几秒钟内会自动连接。</translation>
    </message>
    <message>
        <source>If the logger is plugged in but no port can be opened, give your user access to serial ports once, then log out and in again:</source>
        <translation>如果记录仪已插入但无法打开端口，请为您的用户开通串口权限（只需一次），然后注销并重新登录：</translation>
    </message>
    <message>
        <source>The History is empty: downloads are kept there once a logger is connected.</source>
        <translation>历史记录为空：连接记录仪并下载后，数据会保存在这里。</translation>
    </message>
    <message>
        <source>Latest downloads</source>
        <translation>最近的下载</translation>
    </message>
    <message>
        <source>downloaded %1</source>
        <translation>下载于 %1</translation>
    </message>
    <message>
        <source>1 sample</source>
        <translation>1 条记录</translation>
    </message>
    <message>
        <source>%1 samples</source>
        <translation>%1 条记录</translation>
    </message>
    <message>
        <source>Open the download %1, %2</source>
        <translation>打开下载 %1，%2</translation>
    </message>
    <message>
        <source>The logger keeps time in %1, this PC in %2. Times are shown as the logger records them.</source>
        <translation>记录仪使用 %1 时区，本机使用 %2 时区。时间按记录仪记录的显示。</translation>
    </message>
    <message>
        <source>To set the logger&apos;s clock to this PC&apos;s, stop it, then open Parameters and write them.</source>
        <translation>要将记录仪的时钟与本机同步，请先“停止记录”，再打开“参数设置”并写入。</translation>
    </message>
    <message>
        <source>Download reads the samples so far; Stop ends the recording, then Parameters changes the settings.</source>
        <translation>“下载数据”读取目前已记录的数据；“停止记录”结束记录后，可用“参数设置”修改设置。</translation>
    </message>
    <message>
        <source>Stop cancels the waiting start, then Parameters changes the settings.</source>
        <translation>“停止记录”取消等待中的启动，之后可用“参数设置”修改设置。</translation>
    </message>
</context>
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
        <source>The audit trail of the history folder cannot be written, so nothing was changed on the logger. Check that you may write to %1 and that the disk has free space.</source>
        <translation>历史文件夹的审计记录无法写入，因此未对记录仪作任何更改。请检查您是否有权写入 %1，以及磁盘是否有可用空间。</translation>
    </message>
    <message>
        <source>The logger took the change, but the audit trail of the history folder could not be written. Check that you may write to %1 and that the disk has free space.</source>
        <translation>记录仪已接受更改，但历史文件夹的审计记录无法写入。请检查您是否有权写入 %1，以及磁盘是否有可用空间。</translation>
    </message>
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
        <source>%1 It could not be saved in the History: %2</source>
        <translation>%1无法保存到历史记录：%2</translation>
    </message>
    <message>
        <source>The history is empty.</source>
        <translation>历史记录为空。</translation>
    </message>
    <message>
        <source>Failed to download data. %1</source>
        <translation>下载数据失败。%1</translation>
    </message>
    <message numerus="yes">
        <source>Successful to download data: %n samples.</source>
        <translation>
            <numerusform>下载数据成功：%n 个样本。</numerusform>
        </translation>
    </message>
    <message>
        <source>(set for this run)</source>
        <translation>（本次运行已设置）</translation>
    </message>
    <message numerus="yes">
        <source>Sent to the central store: %n download(s).</source>
        <translation>
            <numerusform>已发送到中央数据库：%n 个下载。</numerusform>
        </translation>
    </message>
    <message>
        <source>Sending to the central store: %1 of %2 downloads.</source>
        <translation>正在发送到中央数据库：第 %1 个，共 %2 个下载。</translation>
    </message>
    <message numerus="yes">
        <source>Not yet sent to the central store: %n download(s), kept in the History; Logdesk tries again at start and after the next download.</source>
        <translation>
            <numerusform>尚未发送到中央数据库：%n 个下载，已保存在历史记录中；Logdesk 会在启动时和下次下载后重试。</numerusform>
        </translation>
    </message>
    <message>
        <source>Ends the recording, or cancels the start the logger is waiting for</source>
        <translation>结束记录，或取消记录仪正在等待的启动</translation>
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
    <message>
        <source>Options</source>
        <translation>选项</translation>
    </message>
    <message>
        <source>Central store address</source>
        <translation>中央数据库地址</translation>
    </message>
    <message>
        <source>Central store (PostgreSQL)</source>
        <translation>中央数据库 (PostgreSQL)</translation>
    </message>
    <message>
        <source>Central store password</source>
        <translation>中央数据库密码</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Every stored download is also sent to this database; leave it empty to keep the History on this PC only. The password is used until Logdesk ends and never saved: to keep it, put it in the PostgreSQL password file (.pgpass) or in PGPASSWORD.</source>
        <translation>每个保存的下载也会发送到此数据库；留空则历史记录只保存在本机。密码只在 Logdesk 运行期间使用，从不保存：如需保留，请将其写入 PostgreSQL 密码文件 (.pgpass) 或 PGPASSWORD。</translation>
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
