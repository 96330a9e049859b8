<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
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
        <source>ALARM</source>
        <translation>报警</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>正常</translation>
    </message>
    <message>
        <source>Open the download %1, %2</source>
        <translation>打开下载 %1，%2</translation>
    </message>
    <message>
        <source>The logger keeps time in %1, this PC in %2. Times are shown as the logger records them.</source>
        <translation>记录仪使用 %1 时区，本机使用 %2 时区。时间按记录仪记录的显示。</translation>
    </message>
</context>
</TS>
