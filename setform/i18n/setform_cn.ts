<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Setform</name>
    <message>
        <source>Parameters</source>
        <translation>参数设置</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; text-decoration: underline;&quot;&gt;Device&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; text-decoration: underline;&quot;&gt;设备&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>型号</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>单位</translation>
    </message>
    <message>
        <source>℃</source>
        <translation>℃</translation>
    </message>
    <message>
        <source>℉</source>
        <translation>℉</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英文</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>编号</translation>
    </message>
    <message>
        <source>SN</source>
        <translation>序列号</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>描述</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Time&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;时间&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>UTC</source>
        <translation>时区</translation>
    </message>
    <message>
        <source>PC</source>
        <translation>电脑</translation>
    </message>
    <message>
        <source>PC time</source>
        <translation>电脑时间</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>设备</translation>
    </message>
    <message>
        <source>Device time</source>
        <translation>设备时间</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>同步</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; text-decoration: underline;&quot;&gt;Alarm&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; text-decoration: underline;&quot;&gt;报警&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>模式</translation>
    </message>
    <message>
        <source>Threshold</source>
        <translation>阈值</translation>
    </message>
    <message>
        <source>Delay</source>
        <translation>延时</translation>
    </message>
    <message>
        <source>High Temperature</source>
        <translation>高温</translation>
    </message>
    <message>
        <source>High Temperature mode</source>
        <translation>高温报警模式</translation>
    </message>
    <message>
        <source>Single</source>
        <translation>单次</translation>
    </message>
    <message>
        <source>Accumulate</source>
        <translation>累计</translation>
    </message>
    <message>
        <source>High Temperature threshold</source>
        <translation>高温报警阈值</translation>
    </message>
    <message>
        <source>High Temperature delay hours</source>
        <translation>高温报警延时（时）</translation>
    </message>
    <message>
        <source>H</source>
        <translation>时</translation>
    </message>
    <message>
        <source>High Temperature delay minutes</source>
        <translation>高温报警延时（分）</translation>
    </message>
    <message>
        <source>M</source>
        <translation>分</translation>
    </message>
    <message>
        <source>High Temperature delay seconds</source>
        <translation>高温报警延时（秒）</translation>
    </message>
    <message>
        <source>S</source>
        <translation>秒</translation>
    </message>
    <message>
        <source>Low Temperature</source>
        <translation>低温</translation>
    </message>
    <message>
        <source>Low Temperature mode</source>
        <translation>低温报警模式</translation>
    </message>
    <message>
        <source>Low Temperature threshold</source>
        <translation>低温报警阈值</translation>
    </message>
    <message>
        <source>Low Temperature delay hours</source>
        <translation>低温报警延时（时）</translation>
    </message>
    <message>
        <source>Low Temperature delay minutes</source>
        <translation>低温报警延时（分）</translation>
    </message>
    <message>
        <source>Low Temperature delay seconds</source>
        <translation>低温报警延时（秒）</translation>
    </message>
    <message>
        <source>High Humidity</source>
        <translation>高湿度</translation>
    </message>
    <message>
        <source>High Humidity mode</source>
        <translation>高湿度报警模式</translation>
    </message>
    <message>
        <source>High Humidity threshold</source>
        <translation>高湿度报警阈值</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>High Humidity delay hours</source>
        <translation>高湿度报警延时（时）</translation>
    </message>
    <message>
        <source>High Humidity delay minutes</source>
        <translation>高湿度报警延时（分）</translation>
    </message>
    <message>
        <source>High Humidity delay seconds</source>
        <translation>高湿度报警延时（秒）</translation>
    </message>
    <message>
        <source>Low Humidity</source>
        <translation>低湿度</translation>
    </message>
    <message>
        <source>Low Humidity mode</source>
        <translation>低湿度报警模式</translation>
    </message>
    <message>
        <source>Low Humidity threshold</source>
        <translation>低湿度报警阈值</translation>
    </message>
    <message>
        <source>Low Humidity delay hours</source>
        <translation>低湿度报警延时（时）</translation>
    </message>
    <message>
        <source>Low Humidity delay minutes</source>
        <translation>低湿度报警延时（分）</translation>
    </message>
    <message>
        <source>Low Humidity delay seconds</source>
        <translation>低湿度报警延时（秒）</translation>
    </message>
    <message>
        <source>Temperature Adjusting</source>
        <translation>温度校准</translation>
    </message>
    <message>
        <source>Humidity Adjusting</source>
        <translation>湿度校准</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; text-decoration: underline;&quot;&gt;Sampling&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; text-decoration: underline;&quot;&gt;采样&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Recording Mode</source>
        <translation>记录模式</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>普通</translation>
    </message>
    <message>
        <source>Circulatory</source>
        <translation>循环</translation>
    </message>
    <message>
        <source>Interval</source>
        <translation>记录间隔</translation>
    </message>
    <message>
        <source>Interval hours</source>
        <translation>记录间隔（时）</translation>
    </message>
    <message>
        <source>Interval minutes</source>
        <translation>记录间隔（分）</translation>
    </message>
    <message>
        <source>Interval seconds</source>
        <translation>记录间隔（秒）</translation>
    </message>
    <message>
        <source>Delay minutes</source>
        <translation>启动延时（分钟）</translation>
    </message>
    <message>
        <source>Start with</source>
        <translation>启动方式</translation>
    </message>
    <message>
        <source>Software</source>
        <translation>软件</translation>
    </message>
    <message>
        <source>Appointment</source>
        <translation>定时</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>按键</translation>
    </message>
    <message>
        <source>Appointment time</source>
        <translation>定时启动时间</translation>
    </message>
    <message>
        <source>Stop with Key</source>
        <translation>允许按键停止</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>写入</translation>
    </message>
    <message>
        <source>&amp;Write</source>
        <translation>写入(&amp;W)</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>读取</translation>
    </message>
    <message>
        <source>&amp;Read</source>
        <translation>读取(&amp;R)</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>关闭(&amp;C)</translation>
    </message>
    <message>
        <source>UTC%1 (unchanged)</source>
        <translation>UTC%1（保持不变）</translation>
    </message>
    <message>
        <source>The bespoke time must be greater than the current time.</source>
        <translation>定时启动时间必须晚于当前时间。</translation>
    </message>
    <message>
        <source>Failed to write parameters!</source>
        <translation>写入参数失败！</translation>
    </message>
    <message>
        <source>UTC+%1</source>
        <translation>UTC+%1</translation>
    </message>
    <message>
        <source>UTC%1</source>
        <translation>UTC%1</translation>
    </message>
    <message>
        <source>Save profile</source>
        <translation>保存配置文件</translation>
    </message>
    <message>
        <source>Save these settings as a profile file, to give them to other loggers</source>
        <translation>将这些设置保存为配置文件，以便用于其他记录仪</translation>
    </message>
    <message>
        <source>&amp;Save profile…</source>
        <translation>保存配置文件(&amp;S)…</translation>
    </message>
    <message>
        <source>Load profile</source>
        <translation>载入配置文件</translation>
    </message>
    <message>
        <source>Fill the form from a profile file; Write gives it to the logger</source>
        <translation>用配置文件填写表单；点击“写入”后写入记录仪</translation>
    </message>
    <message>
        <source>&amp;Load profile…</source>
        <translation>载入配置文件(&amp;L)…</translation>
    </message>
    <message>
        <source>profile.json</source>
        <translation>配置文件.json</translation>
    </message>
    <message>
        <source>Logger profiles (*.json)</source>
        <translation>记录仪配置文件 (*.json)</translation>
    </message>
    <message>
        <source>The profile could not be saved.</source>
        <translation>无法保存配置文件。</translation>
    </message>
    <message>
        <source>The profile could not be loaded; the form is unchanged.</source>
        <translation>无法载入配置文件；表单未作更改。</translation>
    </message>
    <message>
        <source>The low temperature limit (%1) is above the high one (%2).</source>
        <translation>温度下限（%1）高于上限（%2）。</translation>
    </message>
    <message>
        <source>The low humidity limit (%1) is above the high one (%2).</source>
        <translation>湿度下限（%1）高于上限（%2）。</translation>
    </message>
    <message>
        <source>The logger&apos;s clock will be set to this PC&apos;s time, which is %1 now, but the logger&apos;s time zone is set to %2. The times of its samples would then be off by the difference.

Choose the time zone %1 for the logger, or write anyway?</source>
        <translation>记录仪的时钟将设为本电脑的时间（当前为 %1），但记录仪的时区设为 %2。这样其样本的时间会相差两者之差。

请为记录仪选择时区 %1，或仍然写入？</translation>
    </message>
    <message>
        <source>Write anyway</source>
        <translation>仍然写入</translation>
    </message>
</context>
</TS>
