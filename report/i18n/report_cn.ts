<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CompareReport</name>
    <message>
        <source>off</source>
        <translation>关闭</translation>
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
        <source>%1 d %2</source>
        <translation>%1 天 %2</translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <translation>%1（%2）</translation>
    </message>
    <message>
        <source>Samples</source>
        <translation>样本数</translation>
    </message>
    <message>
        <source>First sample</source>
        <translation>第一个样本</translation>
    </message>
    <message>
        <source>Last sample</source>
        <translation>最后一个样本</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>时长</translation>
    </message>
    <message>
        <source>Minimum temperature</source>
        <translation>最低温度</translation>
    </message>
    <message>
        <source>Maximum temperature</source>
        <translation>最高温度</translation>
    </message>
    <message>
        <source>Average temperature</source>
        <translation>平均温度</translation>
    </message>
    <message>
        <source>Mean kinetic temperature</source>
        <translation>平均动力学温度</translation>
    </message>
    <message>
        <source>Minimum humidity</source>
        <translation>最低湿度</translation>
    </message>
    <message>
        <source>Maximum humidity</source>
        <translation>最高湿度</translation>
    </message>
    <message>
        <source>Average humidity</source>
        <translation>平均湿度</translation>
    </message>
    <message>
        <source>Verdict</source>
        <translation>结论</translation>
    </message>
    <message>
        <source>Comparison of %1 downloads</source>
        <translation>%1 个下载的对比</translation>
    </message>
    <message>
        <source>The PDF report %1 could not be started.</source>
        <translation>无法开始生成 PDF 报告 %1。</translation>
    </message>
    <message>
        <source>Comparison of downloads, on real time</source>
        <translation>下载对比（按实际时间）</translation>
    </message>
    <message>
        <source>Comparison of downloads, on time since start</source>
        <translation>下载对比（按开始后的时间）</translation>
    </message>
    <message>
        <source>Temperature (%1); dashed straight lines: alarm limits</source>
        <translation>温度（%1）；虚直线：报警限值</translation>
    </message>
    <message>
        <source>Every temperature in %1, the first download&apos;s unit; some downloads were recorded in the other unit.</source>
        <translation>所有温度均以第一次下载的单位 %1 显示；部分下载以另一单位记录，已换算。</translation>
    </message>
    <message>
        <source>Logger&apos;s clock</source>
        <translation>记录仪时钟</translation>
    </message>
    <message>
        <source>Temperature (%1); dashed straight lines: alarm limits; times in %2</source>
        <translation>温度（%1）；虚直线：报警限值；时间为 %2</translation>
    </message>
</context>
<context>
    <name>CsvExport</name>
    <message>
        <source>The export was cancelled; no file was written.</source>
        <translation>导出已取消，未写入任何文件。</translation>
    </message>
</context>
<context>
    <name>ExportFile</name>
    <message>
        <source>You have no permission to write to %1.</source>
        <translation>没有写入 %1 的权限。</translation>
    </message>
    <message>
        <source>There is not enough space on the disk to write %1.</source>
        <translation>磁盘空间不足，无法写入 %1。</translation>
    </message>
    <message>
        <source>The file %1 would be larger than the disk or the system allows.</source>
        <translation>文件 %1 超出了磁盘或系统允许的大小。</translation>
    </message>
    <message>
        <source>%1 is on a read-only disk.</source>
        <translation>%1 位于只读磁盘上。</translation>
    </message>
    <message>
        <source>%1 is a folder. Choose a file name.</source>
        <translation>%1 是一个文件夹，请选择文件名。</translation>
    </message>
    <message>
        <source>The folder of %1 does not exist.</source>
        <translation>%1 所在的文件夹不存在。</translation>
    </message>
    <message>
        <source>The name %1 is too long.</source>
        <translation>名称 %1 太长。</translation>
    </message>
    <message>
        <source>The links of %1 lead round in a circle.</source>
        <translation>%1 的链接首尾相连，形成了循环。</translation>
    </message>
    <message>
        <source>%1 could not be written.</source>
        <translation>无法写入 %1。</translation>
    </message>
    <message>
        <source>%1 could not be written: %2.</source>
        <translation>无法写入 %1：%2。</translation>
    </message>
    <message>
        <source>No file can be made in the folder of %1.</source>
        <translation>无法在 %1 所在的文件夹中创建文件。</translation>
    </message>
    <message>
        <source>No file name was given.</source>
        <translation>未指定文件名。</translation>
    </message>
</context>
<context>
    <name>PdfReport</name>
    <message>
        <source>Created %1 with Logdesk %2</source>
        <translation>由 Logdesk %2 生成于 %1</translation>
    </message>
    <message>
        <source>page %1 of %2</source>
        <translation>第 %1 页，共 %2 页</translation>
    </message>
    <message numerus="yes">
        <source>%n samples</source>
        <translation>
            <numerusform>%n 个数据</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n samples, %1 to %2</source>
        <translation>
            <numerusform>%n 个数据，%1 至 %2</numerusform>
        </translation>
    </message>
    <message>
        <source>Alarms</source>
        <translation>报警</translation>
    </message>
    <message>
        <source>Marks (%1)</source>
        <translation>标记（%1）</translation>
    </message>
    <message numerus="yes">
        <source>%n more marks in the spreadsheet export.</source>
        <translation>
            <numerusform>另有 %n 个标记，见电子表格导出。</numerusform>
        </translation>
    </message>
    <message>
        <source>Samples %1 to %2 of %3</source>
        <translation>数据 %1 至 %2，共 %3</translation>
    </message>
    <message>
        <source>▲ above the high limit, ▼ below the low limit</source>
        <translation>▲ 高于上限，▼ 低于下限</translation>
    </message>
    <message>
        <source>The PDF report %1 could not be started.</source>
        <translation>无法开始生成 PDF 报告 %1。</translation>
    </message>
    <message>
        <source>The export was cancelled; no file was written.</source>
        <translation>导出已取消，未写入任何文件。</translation>
    </message>
</context>
<context>
    <name>ReportChart</name>
    <message>
        <source>Temperature limits</source>
        <translation>温度限值</translation>
    </message>
    <message>
        <source>Humidity limits</source>
        <translation>湿度限值</translation>
    </message>
    <message>
        <source>No samples with a valid time to draw.</source>
        <translation>没有带有效时间的数据可绘制。</translation>
    </message>
</context>
<context>
    <name>ReportContent</name>
    <message>
        <source>Temperature and humidity report</source>
        <translation>温湿度报告</translation>
    </message>
    <message>
        <source>Temperature report</source>
        <translation>温度报告</translation>
    </message>
    <message>
        <source>ID %1</source>
        <translation>ID %1</translation>
    </message>
    <message>
        <source>SN %1</source>
        <translation>序列号 %1</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>序号</translation>
    </message>
    <message>
        <source>Temperature (%1)</source>
        <translation>温度（%1）</translation>
    </message>
    <message>
        <source>Humidity (%1)</source>
        <translation>湿度（%1）</translation>
    </message>
    <message>
        <source>invalid time</source>
        <translation>无效时间</translation>
    </message>
    <message>
        <source>%1 d %2</source>
        <translation>%1 天 %2</translation>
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
        <source>at %1</source>
        <translation>于 %1</translation>
    </message>
    <message>
        <source>Logger</source>
        <translation>记录仪</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>型号</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>序列号</translation>
    </message>
    <message>
        <source>Device ID</source>
        <translation>设备 ID</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>描述</translation>
    </message>
    <message>
        <source>Logger time zone</source>
        <translation>记录仪时区</translation>
    </message>
    <message>
        <source>Display unit</source>
        <translation>显示单位</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Sample interval</source>
        <translation>记录间隔</translation>
    </message>
    <message>
        <source>Start mode</source>
        <translation>启动方式</translation>
    </message>
    <message>
        <source>Start delay</source>
        <translation>启动延时</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1 分钟</translation>
    </message>
    <message>
        <source>Stop by key</source>
        <translation>按键停止</translation>
    </message>
    <message>
        <source>allowed</source>
        <translation>允许</translation>
    </message>
    <message>
        <source>not allowed</source>
        <translation>不允许</translation>
    </message>
    <message>
        <source>Recording mode</source>
        <translation>记录方式</translation>
    </message>
    <message>
        <source>Circulatory</source>
        <translation>循环</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>普通</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>记录</translation>
    </message>
    <message>
        <source>First sample</source>
        <translation>第一个样本</translation>
    </message>
    <message>
        <source>Last sample</source>
        <translation>最后一个样本</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>时长</translation>
    </message>
    <message>
        <source>%1 of %2 announced by the logger</source>
        <translation>%1 个（记录仪报告 %2 个）</translation>
    </message>
    <message>
        <source>of %1 announced by the logger</source>
        <translation>（记录仪报告 %1 个）</translation>
    </message>
    <message>
        <source>Samples</source>
        <translation>样本数</translation>
    </message>
    <message>
        <source>Unreadable rows</source>
        <translation>无法读取的行</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>下载时间</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>统计</translation>
    </message>
    <message>
        <source>Minimum temperature</source>
        <translation>最低温度</translation>
    </message>
    <message>
        <source>Maximum temperature</source>
        <translation>最高温度</translation>
    </message>
    <message>
        <source>Average temperature</source>
        <translation>平均温度</translation>
    </message>
    <message>
        <source>Mean kinetic temperature</source>
        <translation>平均动力学温度</translation>
    </message>
    <message>
        <source>Minimum humidity</source>
        <translation>最低湿度</translation>
    </message>
    <message>
        <source>Maximum humidity</source>
        <translation>最高湿度</translation>
    </message>
    <message>
        <source>Average humidity</source>
        <translation>平均湿度</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>报警项</translation>
    </message>
    <message>
        <source>Limit</source>
        <translation>限值</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>方式</translation>
    </message>
    <message>
        <source>Delay</source>
        <translation>延时</translation>
    </message>
    <message>
        <source>Excursions</source>
        <translation>超限次数</translation>
    </message>
    <message>
        <source>Longest</source>
        <translation>最长超限</translation>
    </message>
    <message>
        <source>Total out of range</source>
        <translation>超限总时间</translation>
    </message>
    <message>
        <source>First out of range</source>
        <translation>首次超限</translation>
    </message>
    <message>
        <source>Verdict</source>
        <translation>结论</translation>
    </message>
    <message>
        <source>off</source>
        <translation>关闭</translation>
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
        <source>Logger&apos;s alarm settings now</source>
        <translation>记录仪当前的报警设置</translation>
    </message>
    <message>
        <source>off now</source>
        <translation>现已关闭</translation>
    </message>
    <message>
        <source>limit now %1</source>
        <translation>现在的限值为 %1</translation>
    </message>
    <message>
        <source>now %1, delay %2</source>
        <translation>现在为 %1，延时 %2</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>Record integrity</source>
        <translation>记录完整性</translation>
    </message>
    <message>
        <source>Not stored in the History: no fingerprint</source>
        <translation>未保存到历史记录：没有指纹</translation>
    </message>
    <message>
        <source>Record intact since it was saved at %1</source>
        <translation>自 %1 保存以来，记录完好无改动</translation>
    </message>
    <message>
        <source>MODIFIED since it was saved</source>
        <translation>保存后已被修改</translation>
    </message>
    <message>
        <source>Saved by an older version without a fingerprint: cannot be checked</source>
        <translation>由旧版本保存，没有指纹：无法核对</translation>
    </message>
    <message>
        <source>Fingerprint (SHA-256)</source>
        <translation>指纹 (SHA-256)</translation>
    </message>
    <message>
        <source>Review sign-offs</source>
        <translation>审核签署</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Reviewed</source>
        <translation>已审核</translation>
    </message>
    <message>
        <source>Approved</source>
        <translation>已批准</translation>
    </message>
    <message>
        <source>Rejected</source>
        <translation>已拒绝</translation>
    </message>
    <message>
        <source>Printed name</source>
        <translation>姓名</translation>
    </message>
    <message>
        <source>Date and time</source>
        <translation>日期和时间</translation>
    </message>
    <message>
        <source>Meaning</source>
        <translation>含义</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>备注</translation>
    </message>
    <message>
        <source>Logger clock</source>
        <translation>记录仪时钟</translation>
    </message>
    <message>
        <source>went back at sample %1</source>
        <translation>在第 %1 个样本处回退</translation>
    </message>
    <message>
        <source>went back %1 times, first at sample %2</source>
        <translation>回退了 %1 次，第一次在第 %2 个样本处</translation>
    </message>
    <message>
        <source>The logger&apos;s clock went back from %1 to %2 at sample %3; the duration counts only the time going forward.</source>
        <translation>记录仪时钟在第 %3 个样本处从 %1 回退到 %2；时长只计算时间向前的部分。</translation>
    </message>
    <message>
        <source>The logger&apos;s clock went back %1 times, first from %2 to %3 at sample %4; the duration counts only the time going forward.</source>
        <translation>记录仪时钟回退了 %1 次，第一次在第 %4 个样本处从 %2 回退到 %3；时长只计算时间向前的部分。</translation>
    </message>
    <message>
        <source>Times as recorded by the logger: %1</source>
        <translation>时间为记录仪记录的时间：%1</translation>
    </message>
    <message>
        <source>Logger clock at download</source>
        <translation>下载时的记录仪时钟</translation>
    </message>
    <message>
        <source>%1 ahead of the PC: the clock or its time zone is wrong</source>
        <translation>比电脑快 %1：记录仪时钟或其时区设置有误</translation>
    </message>
    <message>
        <source>%1 behind the PC: the clock or its time zone is wrong</source>
        <translation>比电脑慢 %1：记录仪时钟或其时区设置有误</translation>
    </message>
</context>
<context>
    <name>XlsxExport</name>
    <message>
        <source>Marks</source>
        <translation>标记</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>数据</translation>
    </message>
    <message>
        <source>Data (%1)</source>
        <translation>数据（%1）</translation>
    </message>
    <message>
        <source>There was not enough memory to write %1.</source>
        <translation>内存不足，无法写入 %1。</translation>
    </message>
    <message>
        <source>%1 could not be written: %2.</source>
        <translation>无法写入 %1：%2。</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>摘要</translation>
    </message>
    <message>
        <source>The export was cancelled; no file was written.</source>
        <translation>导出已取消，未写入任何文件。</translation>
    </message>
</context>
</TS>
