<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CsvExport</name>
    <message>
        <location filename="../csvexport.cpp" line="80" />
        <source>The export was cancelled; no file was written.</source>
        <translation>导出已取消，未写入任何文件。</translation>
    </message>
</context>
<context>
    <name>ExportFile</name>
    <message>
        <location filename="../exportfile.cpp" line="42" />
        <source>You have no permission to write to %1.</source>
        <translation>没有写入 %1 的权限。</translation>
    </message>
    <message>
        <location filename="../exportfile.cpp" line="47" />
        <source>There is not enough space on the disk to write %1.</source>
        <translation>磁盘空间不足，无法写入 %1。</translation>
    </message>
    <message>
        <location filename="../exportfile.cpp" line="49" />
        <source>The file %1 would be larger than the disk or the system allows.</source>
        <translation>文件 %1 超出了磁盘或系统允许的大小。</translation>
    </message>
    <message>
        <location filename="../exportfile.cpp" line="51" />
        <source>%1 is on a read-only disk.</source>
        <translation>%1 位于只读磁盘上。</translation>
    </message>
    <message>
        <location filename="../exportfile.cpp" line="53" />
        <source>%1 is a folder. Choose a file name.</source>
        <translation>%1 是一个文件夹，请选择文件名。</translation>
    </message>
    <message>
        <location filename="../exportfile.cpp" line="56" />
        <source>The folder of %1 does not exist.</source>
        <translation>%1 所在的文件夹不存在。</translation>
    </message>
    <message>
        <location filename="../exportfile.cpp" line="58" />
        <source>The name %1 is too long.</source>
        <translation>名称 %1 太长。</translation>
    </message>
    <message>
        <source>The links of %1 lead round in a circle.</source>
        <translation>%1 的链接首尾相连，形成了循环。</translation>
    </message>
    <message>
        <location filename="../exportfile.cpp" line="60" />
        <source>%1 could not be written.</source>
        <translation>无法写入 %1。</translation>
    </message>
    <message>
        <location filename="../exportfile.cpp" line="62" />
        <location filename="../exportfile.cpp" line="202" />
        <location filename="../exportfile.cpp" line="218" />
        <source>%1 could not be written: %2.</source>
        <translation>无法写入 %1：%2。</translation>
    </message>
    <message>
        <location filename="../exportfile.cpp" line="71" />
        <source>No file can be made in the folder of %1.</source>
        <translation>无法在 %1 所在的文件夹中创建文件。</translation>
    </message>
    <message>
        <location filename="../exportfile.cpp" line="94" />
        <source>No file name was given.</source>
        <translation>未指定文件名。</translation>
    </message>
</context>
<context>
    <name>PdfReport</name>
    <message>
        <location filename="../pdfreport.cpp" line="74" />
        <source>Created %1 with Logdesk %2</source>
        <translation>由 Logdesk %2 生成于 %1</translation>
    </message>
    <message>
        <location filename="../pdfreport.cpp" line="148" />
        <source>page %1 of %2</source>
        <translation>第 %1 页，共 %2 页</translation>
    </message>
    <message numerus="yes">
        <location filename="../pdfreport.cpp" line="189" />
        <source>%n samples</source>
        <translation><numerusform>%n 个数据</numerusform></translation>
    </message>
    <message numerus="yes">
        <location filename="../pdfreport.cpp" line="190" />
        <source>%n samples, %1 to %2</source>
        <translation><numerusform>%n 个数据，%1 至 %2</numerusform></translation>
    </message>
    <message>
        <location filename="../pdfreport.cpp" line="211" />
        <source>Alarms</source>
        <translation>报警</translation>
    </message>
    <message>
        <location filename="../pdfreport.cpp" line="247" />
        <source>Marks (%1)</source>
        <translation>标记（%1）</translation>
    </message>
    <message numerus="yes">
        <location filename="../pdfreport.cpp" line="266" />
        <source>%n more marks in the spreadsheet export.</source>
        <translation><numerusform>另有 %n 个标记，见电子表格导出。</numerusform></translation>
    </message>
    <message>
        <location filename="../pdfreport.cpp" line="298" />
        <source>Samples %1 to %2 of %3</source>
        <translation>数据 %1 至 %2，共 %3</translation>
    </message>
    <message>
        <location filename="../pdfreport.cpp" line="299" />
        <source>▲ above the high limit, ▼ below the low limit</source>
        <translation>▲ 高于上限，▼ 低于下限</translation>
    </message>
    <message>
        <location filename="../pdfreport.cpp" line="409" />
        <source>The PDF report %1 could not be started.</source>
        <translation>无法开始生成 PDF 报告 %1。</translation>
    </message>
    <message>
        <location filename="../pdfreport.cpp" line="451" />
        <source>The export was cancelled; no file was written.</source>
        <translation>导出已取消，未写入任何文件。</translation>
    </message>
</context>
<context>
    <name>ReportChart</name>
    <message>
        <location filename="../reportchart.cpp" line="159" />
        <source>Temperature limits</source>
        <translation>温度上下限</translation>
    </message>
    <message>
        <location filename="../reportchart.cpp" line="161" />
        <source>Humidity limits</source>
        <translation>湿度上下限</translation>
    </message>
    <message>
        <location filename="../reportchart.cpp" line="170" />
        <source>No samples with a valid time to draw.</source>
        <translation>没有带有效时间的数据可绘制。</translation>
    </message>
</context>
<context>
    <name>ReportContent</name>
    <message>
        <location filename="../reportcontent.cpp" line="14" />
        <source>Temperature and humidity report</source>
        <translation>温湿度报告</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="14" />
        <source>Temperature report</source>
        <translation>温度报告</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="20" />
        <source>ID %1</source>
        <translation>ID %1</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="22" />
        <source>SN %1</source>
        <translation>序列号 %1</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="38" />
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="43" />
        <source>No.</source>
        <translation>序号</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="48" />
        <source>Temperature (%1)</source>
        <translation>温度（%1）</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="53" />
        <source>Humidity (%1)</source>
        <translation>湿度（%1）</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="58" />
        <source>Times in local time: %1</source>
        <translation>时间为本地时间：%1</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="80" />
        <source>invalid time</source>
        <translation>无效时间</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="96" />
        <source>%1 d %2</source>
        <translation>%1 天 %2</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="103" />
        <source>High temperature</source>
        <translation>高温</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="105" />
        <source>Low temperature</source>
        <translation>低温</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="107" />
        <source>High humidity</source>
        <translation>高湿</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="109" />
        <source>Low humidity</source>
        <translation>低湿</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="124" />
        <source>at %1</source>
        <translation>于 %1</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="154" />
        <source>Logger</source>
        <translation>记录仪</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="155" />
        <source>Model</source>
        <translation>型号</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="156" />
        <source>Serial number</source>
        <translation>序列号</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="157" />
        <source>Device ID</source>
        <translation>设备 ID</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="158" />
        <source>Description</source>
        <translation>描述</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="159" />
        <source>Logger time zone</source>
        <translation>记录仪时区</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="160" />
        <source>Display unit</source>
        <translation>显示单位</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="163" />
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="164" />
        <source>Sample interval</source>
        <translation>记录间隔</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="165" />
        <source>Start mode</source>
        <translation>启动方式</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="166" />
        <source>Start delay</source>
        <translation>启动延时</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="166" />
        <source>%1 min</source>
        <translation>%1 分钟</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="167" />
        <source>Stop by key</source>
        <translation>按键停止</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="167" />
        <source>allowed</source>
        <translation>允许</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="167" />
        <source>not allowed</source>
        <translation>不允许</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="168" />
        <source>Recording mode</source>
        <translation>记录方式</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="168" />
        <source>Circulatory</source>
        <translation>循环</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="168" />
        <source>Normal</source>
        <translation>普通</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="171" />
        <source>Recording</source>
        <translation>记录</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="172" />
        <source>First sample</source>
        <translation>第一个数据</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="173" />
        <source>Last sample</source>
        <translation>最后一个数据</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="174" />
        <source>Duration</source>
        <translation>时长</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="177" />
        <source>%1 of %2 announced by the logger</source>
        <translation>%1 个（记录仪报告 %2 个）</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="190" />
        <source>of %1 announced by the logger</source>
        <translation>（记录仪报告 %1 个）</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="178" />
        <source>Samples</source>
        <translation>数据个数</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="180" />
        <source>Unreadable rows</source>
        <translation>无法读取的行</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="181" />
        <source>Downloaded</source>
        <translation>下载时间</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="184" />
        <source>Statistics</source>
        <translation>统计</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="187" />
        <source>Minimum temperature</source>
        <translation>最低温度</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="189" />
        <source>Maximum temperature</source>
        <translation>最高温度</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="191" />
        <source>Average temperature</source>
        <translation>平均温度</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="194" />
        <source>Mean kinetic temperature</source>
        <translation>平均动力学温度</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="196" />
        <source>Minimum humidity</source>
        <translation>最低湿度</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="197" />
        <source>Maximum humidity</source>
        <translation>最高湿度</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="198" />
        <source>Average humidity</source>
        <translation>平均湿度</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="206" />
        <source>Alarm</source>
        <translation>报警项</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="206" />
        <source>Limit</source>
        <translation>限值</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="206" />
        <source>Mode</source>
        <translation>方式</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="206" />
        <source>Delay</source>
        <translation>延时</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="206" />
        <source>Excursions</source>
        <translation>超限次数</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="206" />
        <source>Longest</source>
        <translation>最长超限</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="207" />
        <source>Total out of range</source>
        <translation>累计超限</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="207" />
        <source>First out of range</source>
        <translation>首次超限</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="207" />
        <location filename="../reportcontent.cpp" line="240" />
        <source>Verdict</source>
        <translation>结论</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="224" />
        <source>off</source>
        <translation>关闭</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="231" />
        <location filename="../reportcontent.cpp" line="245" />
        <source>ALARM</source>
        <translation>报警</translation>
    </message>
    <message>
        <location filename="../reportcontent.cpp" line="231" />
        <location filename="../reportcontent.cpp" line="245" />
        <source>OK</source>
        <translation>合格</translation>
    </message>
</context>
<context>
    <name>XlsxExport</name>
    <message>
        <location filename="../xlsxexport.cpp" line="161" />
        <source>Marks</source>
        <translation>标记</translation>
    </message>
    <message>
        <location filename="../xlsxexport.cpp" line="183" />
        <source>Data</source>
        <translation>数据</translation>
    </message>
    <message>
        <location filename="../xlsxexport.cpp" line="183" />
        <source>Data (%1)</source>
        <translation>数据（%1）</translation>
    </message>
    <message>
        <location filename="../xlsxexport.cpp" line="215" />
        <location filename="../xlsxexport.cpp" line="264" />
        <source>There was not enough memory to write %1.</source>
        <translation>内存不足，无法写入 %1。</translation>
    </message>
    <message>
        <location filename="../xlsxexport.cpp" line="224" />
        <source>%1 could not be written: %2.</source>
        <translation>无法写入 %1：%2。</translation>
    </message>
    <message>
        <location filename="../xlsxexport.cpp" line="273" />
        <source>Summary</source>
        <translation>摘要</translation>
    </message>
    <message>
        <location filename="../xlsxexport.cpp" line="330" />
        <source>The export was cancelled; no file was written.</source>
        <translation>导出已取消，未写入任何文件。</translation>
    </message>
</context>
</TS>