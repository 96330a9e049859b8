<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AuditTrailModel</name>
    <message>
        <source>Settings written</source>
        <translation>写入参数</translation>
    </message>
    <message>
        <source>Recording started</source>
        <translation>开始记录</translation>
    </message>
    <message>
        <source>Recording stopped</source>
        <translation>停止记录</translation>
    </message>
    <message>
        <source>Download saved</source>
        <translation>保存下载</translation>
    </message>
    <message>
        <source>Download replaced</source>
        <translation>替换下载</translation>
    </message>
    <message>
        <source>Export written</source>
        <translation>导出文件</translation>
    </message>
    <message>
        <source>Download deleted</source>
        <translation>删除下载</translation>
    </message>
    <message>
        <source>Review signed</source>
        <translation>审核签署</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>User</source>
        <translation>用户</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>操作</translation>
    </message>
    <message>
        <source>Logger</source>
        <translation>记录仪</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>详情</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>行</translation>
    </message>
</context>
<context>
    <name>AuditTrailView</name>
    <message>
        <source>No history folder.</source>
        <translation>没有历史文件夹。</translation>
    </message>
    <message>
        <source>The audit trail %1 cannot be read.</source>
        <translation>无法读取审计记录 %1。</translation>
    </message>
    <message>
        <source>The audit trail is BROKEN at line %1: a line was changed, removed, added or moved there, so the entries from that line on cannot be relied on. (%2)</source>
        <translation>审计记录在第 %1 行处断裂：该处有一行被修改、删除、添加或移动，因此从该行起的条目不可信。(%2)</translation>
    </message>
    <message>
        <source>The audit trail is empty: nothing has been recorded in this History folder yet.</source>
        <translation>审计记录为空：此历史文件夹中尚未记录任何操作。</translation>
    </message>
    <message>
        <source>All actions</source>
        <translation>全部操作</translation>
    </message>
    <message>
        <source>All loggers</source>
        <translation>全部记录仪</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>操作</translation>
    </message>
    <message>
        <source>Logger</source>
        <translation>记录仪</translation>
    </message>
    <message>
        <source>Show the entries of this action</source>
        <translation>显示此操作的条目</translation>
    </message>
    <message>
        <source>Show the entries of this logger</source>
        <translation>显示此记录仪的条目</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Audit trail, newest first</source>
        <translation>审计记录，最新的在前</translation>
    </message>
    <message numerus="yes">
        <source>The audit trail is intact: %n entries, each chained to the one before.</source>
        <translation>
            <numerusform>审计记录完好：共 %n 条，每条都与前一条相链接。</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CompareWindow</name>
    <message>
        <source>%1 d %2</source>
        <translation>%1 天 %2</translation>
    </message>
    <message>
        <source>Export the comparison</source>
        <translation>导出对比</translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation>PDF 文件 (*.pdf)</translation>
    </message>
    <message>
        <source>Time (%1)</source>
        <translation>时间（%1）</translation>
    </message>
    <message>
        <source>Time since start</source>
        <translation>自开始的时间</translation>
    </message>
    <message>
        <source>High %1 %2</source>
        <translation>上限 %1 %2</translation>
    </message>
    <message>
        <source>Low %1 %2</source>
        <translation>下限 %1 %2</translation>
    </message>
    <message>
        <source>The comparison was saved as %1.</source>
        <translation>对比已保存为 %1。</translation>
    </message>
    <message>
        <source>The comparison could not be saved: %1</source>
        <translation>无法保存对比：%1</translation>
    </message>
    <message>
        <source>Compare downloads</source>
        <translation>对比下载</translation>
    </message>
    <message>
        <source>%1 downloads compared</source>
        <translation>对比 %1 个下载</translation>
    </message>
    <message>
        <source>Align on:</source>
        <translation>对齐方式：</translation>
    </message>
    <message>
        <source>Real time</source>
        <translation>实际时间</translation>
    </message>
    <message>
        <source>Align the downloads on real time or on the time since each start</source>
        <translation>按实际时间或按各自开始后的时间对齐下载</translation>
    </message>
    <message>
        <source>Export PDF…</source>
        <translation>导出 PDF…</translation>
    </message>
    <message>
        <source>Export the comparison as PDF</source>
        <translation>将对比导出为 PDF</translation>
    </message>
    <message>
        <source>Chart of the compared downloads&apos; temperatures</source>
        <translation>所对比下载的温度曲线图</translation>
    </message>
    <message>
        <source>Summaries of the compared downloads</source>
        <translation>所对比下载的摘要</translation>
    </message>
    <message>
        <source>Temperature (%1)</source>
        <translation>温度（%1）</translation>
    </message>
</context>
<context>
    <name>HistoryListModel</name>
    <message>
        <source>The download holds no samples.</source>
        <translation>该下载不含任何样本。</translation>
    </message>
    <message>
        <source>The history folder cannot be used. Check that it exists and that you may write to it.</source>
        <translation>无法使用历史记录文件夹。请检查该文件夹是否存在，以及您是否有写入权限。</translation>
    </message>
    <message>
        <source>The file could not be written. Check the free space on the disk.</source>
        <translation>无法写入文件。请检查磁盘剩余空间。</translation>
    </message>
    <message>
        <source>The file no longer exists.</source>
        <translation>该文件已不存在。</translation>
    </message>
    <message>
        <source>This is not a regular file.</source>
        <translation>这不是一个普通文件。</translation>
    </message>
    <message>
        <source>This file is not a stored download.</source>
        <translation>该文件不是已保存的下载数据。</translation>
    </message>
    <message>
        <source>The file is damaged and cannot be read.</source>
        <translation>该文件已损坏，无法读取。</translation>
    </message>
    <message>
        <source>The file was stored by a newer version of this program. Update the program to open it.</source>
        <translation>该文件由本程序的较新版本保存。请更新程序后再打开。</translation>
    </message>
    <message>
        <source>The file could not be deleted.</source>
        <translation>无法删除该文件。</translation>
    </message>
    <message>
        <source>Unreadable</source>
        <translation>无法读取</translation>
    </message>
    <message>
        <source>%1  ID %2  SN %3</source>
        <translation>%1  ID %2  序列号 %3</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>设备</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>描述</translation>
    </message>
    <message>
        <source>Period</source>
        <translation>时间段</translation>
    </message>
    <message>
        <source>Samples</source>
        <translation>样本数</translation>
    </message>
    <message>
        <source>Verdict</source>
        <translation>结论</translation>
    </message>
    <message>
        <source>The audit trail of the history folder cannot be written, so nothing was changed. Check that you may write to the folder and that the disk has free space.</source>
        <translation>历史文件夹的审计记录无法写入，因此未作任何更改。请检查您是否有权写入该文件夹，以及磁盘是否有可用空间。</translation>
    </message>
    <message>
        <source>Intact</source>
        <translation>完好</translation>
    </message>
    <message>
        <source>MODIFIED</source>
        <translation>已被修改</translation>
    </message>
    <message>
        <source>No fingerprint</source>
        <translation>无指纹</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>记录</translation>
    </message>
    <message>
        <source>Sent</source>
        <translation>已发送</translation>
    </message>
    <message>
        <source>Not yet sent</source>
        <translation>尚未发送</translation>
    </message>
    <message>
        <source>Not sent</source>
        <translation>未发送</translation>
    </message>
    <message>
        <source>Central store</source>
        <translation>中央数据库</translation>
    </message>
    <message>
        <source>The SQLite database driver of Qt is not installed, so stored downloads can be neither read nor saved. Install the package libqt%1sql%1-sqlite.</source>
        <translation>未安装 Qt 的 SQLite 数据库驱动，因此无法读取或保存已存下载。请安装软件包 libqt%1sql%1-sqlite。</translation>
    </message>
    <message>
        <source>%1 to %2 (%3)</source>
        <translation>%1 至 %2（%3）</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 至 %2</translation>
    </message>
    <message>
        <source>Period (%1)</source>
        <translation>时间段（%1）</translation>
    </message>
</context>
<context>
    <name>ReportExporter</name>
    <message>
        <source>The audit trail of the history folder cannot be written, so nothing was exported. Check that you may write to the folder and that the disk has free space.</source>
        <translation>历史文件夹的审计记录无法写入，因此未导出任何内容。请检查您是否有权写入该文件夹，以及磁盘是否有可用空间。</translation>
    </message>
    <message>
        <source>The audit trail of the history folder could not take the entry, so the file was removed again.</source>
        <translation>历史文件夹的审计记录无法写入此条目，因此已将该文件删除。</translation>
    </message>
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
        <translation>显示全部</translation>
    </message>
    <message>
        <source>Show the whole recording (Home)</source>
        <translation>显示整个记录（Home 键）</translation>
    </message>
    <message>
        <source>Show the whole recording</source>
        <translation>显示整个记录</translation>
    </message>
    <message>
        <source>Chart of temperature and humidity</source>
        <translation>温湿度曲线图</translation>
    </message>
    <message>
        <source>Values at the cursor</source>
        <translation>光标处的数值</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Temperature (%1)</source>
        <translation>温度（%1）</translation>
    </message>
    <message>
        <source>Humidity (%RH)</source>
        <translation>湿度（%RH）</translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>温度</translation>
    </message>
    <message>
        <source>Humidity</source>
        <translation>湿度</translation>
    </message>
    <message>
        <source>Marks</source>
        <translation>标记</translation>
    </message>
    <message>
        <source>Move the mouse over the chart to read the values</source>
        <translation>将鼠标移到曲线图上即可读取数值</translation>
    </message>
    <message>
        <source>%1   Temperature %2 %3</source>
        <translation>%1   温度 %2 %3</translation>
    </message>
    <message>
        <source>   Humidity %1 %RH</source>
        <translation>   湿度 %1 %RH</translation>
    </message>
    <message>
        <source>Left and right arrows move the read-out by one sample, Page Up and Page Down by a screen; + and - zoom, Ctrl and the arrows pan, Home shows everything</source>
        <translation>左右方向键将读数逐个样本移动，Page Up 和 Page Down 按一屏移动；+ 和 - 缩放，Ctrl 加方向键平移，Home 显示全部</translation>
    </message>
    <message>
        <source>Arrows: read-out sample by sample; Page Up/Down: by a screen; + and -: zoom; Home: everything</source>
        <translation>方向键：逐个样本读数；Page Up/Down：按一屏；+ 和 -：缩放；Home：全部</translation>
    </message>
    <message>
        <source>Temperature limits</source>
        <translation>温度限值</translation>
    </message>
    <message>
        <source>Above the high temperature limit</source>
        <translation>高于高温限值</translation>
    </message>
    <message>
        <source>Below the low temperature limit</source>
        <translation>低于低温限值</translation>
    </message>
    <message>
        <source>Humidity limits</source>
        <translation>湿度限值</translation>
    </message>
    <message>
        <source>High %1 %2</source>
        <translation>上限 %1 %2</translation>
    </message>
    <message>
        <source>Low %1 %2</source>
        <translation>下限 %1 %2</translation>
    </message>
    <message>
        <source>Time (%1)</source>
        <translation>时间（%1）</translation>
    </message>
</context>
<context>
    <name>SampleTableModel</name>
    <message>
        <source>invalid time</source>
        <translation>无效时间</translation>
    </message>
    <message>
        <source>Above the high alarm threshold</source>
        <translation>高于报警上限</translation>
    </message>
    <message>
        <source>Below the low alarm threshold</source>
        <translation>低于报警下限</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>序号</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Temperature (%1)</source>
        <translation>温度（%1）</translation>
    </message>
    <message>
        <source>Humidity (%RH)</source>
        <translation>湿度（%RH）</translation>
    </message>
    <message>
        <source>The logger&apos;s file holds no readable value here; it counts in no figure</source>
        <translation>记录仪文件此处没有可读的数值，不计入任何统计</translation>
    </message>
    <message>
        <source>no reading</source>
        <translation>无读数</translation>
    </message>
    <message>
        <source>Time (%1)</source>
        <translation>时间（%1）</translation>
    </message>
</context>
<context>
    <name>SummaryView</name>
    <message>
        <source>%1 d</source>
        <translation>%1 天</translation>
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
        <source>The key may stop recording</source>
        <translation>允许按键停止记录</translation>
    </message>
    <message>
        <source>The key may not stop recording</source>
        <translation>不允许按键停止记录</translation>
    </message>
    <message>
        <source>Unknown (%1)</source>
        <translation>未知（%1）</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>摘要</translation>
    </message>
    <message>
        <source>Overall verdict: %1</source>
        <translation>总体结论：%1</translation>
    </message>
    <message>
        <source>Overall verdict:</source>
        <translation>总体结论：</translation>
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
        <source>%1 (the logger announced %2)</source>
        <translation>%1（记录仪报告为 %2）</translation>
    </message>
    <message>
        <source>Samples</source>
        <translation>样本数</translation>
    </message>
    <message>
        <source>Interval</source>
        <translation>记录间隔</translation>
    </message>
    <message>
        <source>Start mode</source>
        <translation>启动方式</translation>
    </message>
    <message>
        <source>Stop mode</source>
        <translation>停止方式</translation>
    </message>
    <message>
        <source>Values</source>
        <translation>数值</translation>
    </message>
    <message>
        <source>none</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Minimum</source>
        <translation>最小值</translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <translation>%1，于 %2</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>平均值</translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>温度</translation>
    </message>
    <message>
        <source>Mean kinetic temperature</source>
        <translation>平均动力学温度</translation>
    </message>
    <message>
        <source>not available</source>
        <translation>无法计算</translation>
    </message>
    <message>
        <source>Humidity</source>
        <translation>湿度</translation>
    </message>
    <message>
        <source>Alarms</source>
        <translation>报警</translation>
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
        <source>off</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Threshold</source>
        <translation>阈值</translation>
    </message>
    <message>
        <source>Rule</source>
        <translation>规则</translation>
    </message>
    <message>
        <source>Single: one excursion of at least %1</source>
        <translation>单次：一次连续超限达到 %1</translation>
    </message>
    <message>
        <source>Accumulate: %1 out of range in total</source>
        <translation>累计：超限时间累计达到 %1</translation>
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
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>Rows without a reading</source>
        <translation>无读数的行</translation>
    </message>
    <message>
        <source>%1 (shown in the table, left out of every figure)</source>
        <translation>%1（在表格中显示，不计入任何统计）</translation>
    </message>
    <message>
        <source>alarm now off</source>
        <translation>报警现已关闭</translation>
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
        <source>Single</source>
        <translation>单次</translation>
    </message>
    <message>
        <source>Accumulate</source>
        <translation>累计</translation>
    </message>
    <message>
        <source>Logger&apos;s setting</source>
        <translation>记录仪当前设置</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1（%2）</translation>
    </message>
    <message>
        <source>went back from %1 to %2 at sample %3; the duration counts only the time going forward</source>
        <translation>在第 %3 个样本处从 %1 回退到 %2；时长只计算时间向前的部分</translation>
    </message>
    <message>
        <source>went back %1 times, first from %2 to %3 at sample %4; the duration counts only the time going forward</source>
        <translation>回退了 %1 次，第一次在第 %4 个样本处从 %2 回退到 %3；时长只计算时间向前的部分</translation>
    </message>
    <message>
        <source>Logger clock</source>
        <translation>记录仪时钟</translation>
    </message>
    <message>
        <source>Times as recorded</source>
        <translation>时间按记录仪时钟</translation>
    </message>
    <message>
        <source>%1 ahead of this PC&apos;s clock at the download: the logger&apos;s clock or its time zone is wrong</source>
        <translation>下载时比本电脑时钟快 %1：记录仪时钟或其时区设置有误</translation>
    </message>
    <message>
        <source>%1 behind this PC&apos;s clock at the download: the logger&apos;s clock or its time zone is wrong</source>
        <translation>下载时比本电脑时钟慢 %1：记录仪时钟或其时区设置有误</translation>
    </message>
</context>
<context>
    <name>Viewpane</name>
    <message>
        <source>Audit trail</source>
        <translation>审计记录</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>数据</translation>
    </message>
    <message>
        <source>History</source>
        <translation>历史记录</translation>
    </message>
    <message>
        <source>Data view</source>
        <translation>数据视图</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Close the data view</source>
        <translation>关闭数据视图</translation>
    </message>
    <message>
        <source>Only out-of-range samples</source>
        <translation>仅显示超限样本</translation>
    </message>
    <message>
        <source>Show only samples beyond an alarm threshold</source>
        <translation>仅显示超出报警阈值的样本</translation>
    </message>
    <message>
        <source>Samples</source>
        <translation>样本</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>摘要</translation>
    </message>
    <message>
        <source>No data shown yet. Download from the logger, or open a stored download on the History tab.</source>
        <translation>尚未显示数据。请从记录仪下载数据，或在“历史记录”标签页中打开已保存的下载。</translation>
    </message>
    <message>
        <source>Stored downloads</source>
        <translation>已保存的下载</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Open the selected download</source>
        <translation>打开所选的下载</translation>
    </message>
    <message>
        <source>Delete…</source>
        <translation>删除…</translation>
    </message>
    <message>
        <source>Delete the selected download</source>
        <translation>删除所选的下载</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Read the history folder again</source>
        <translation>重新读取历史记录文件夹</translation>
    </message>
    <message>
        <source>Logger</source>
        <translation>记录仪</translation>
    </message>
    <message>
        <source>%1   ID %2   SN %3</source>
        <translation>%1   ID %2   序列号 %3</translation>
    </message>
    <message>
        <source>No history folder.</source>
        <translation>没有历史记录文件夹。</translation>
    </message>
    <message>
        <source>No stored downloads in %1.</source>
        <translation>%1 中没有已保存的下载。</translation>
    </message>
    <message numerus="yes">
        <source>Stored downloads in %1: %n. Double-click one to open it.</source>
        <translation>
            <numerusform>%1 中有 %n 个已保存的下载。双击即可打开。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Files that cannot be read: %n. Select one to see why.</source>
        <translation>
            <numerusform>有 %n 个文件无法读取；选中文件可查看原因。</numerusform>
        </translation>
    </message>
    <message>
        <source>The stored download %1 cannot be opened.
%2</source>
        <translation>无法打开已保存的下载 %1。
%2</translation>
    </message>
    <message>
        <source>the download of %1 (%2 samples, %3)</source>
        <translation>%1 的下载（%2 个样本，%3）</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Delete %1 from the history? This cannot be undone.</source>
        <translation>要从历史记录中删除%1吗？此操作无法撤销。</translation>
    </message>
    <message>
        <source>%1 could not be deleted.
%2</source>
        <translation>无法删除 %1。
%2</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>Reading the logger…</source>
        <translation>正在读取记录仪…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Download progress</source>
        <translation>下载进度</translation>
    </message>
    <message>
        <source>Reading the samples…</source>
        <translation>正在读取样本…</translation>
    </message>
    <message>
        <source>Reading the logger: step %1 of %2…</source>
        <translation>正在读取记录仪：第 %1 步，共 %2 步…</translation>
    </message>
    <message>
        <source>Waiting for the logger&apos;s drive to appear: %1 of at most %2 seconds…</source>
        <translation>正在等待记录仪的磁盘出现：已等待 %1 秒，最多 %2 秒…</translation>
    </message>
    <message>
        <source>Stopping the download…</source>
        <translation>正在停止下载…</translation>
    </message>
    <message>
        <source>The download could not be stored in the history. %1</source>
        <translation>下载数据未能保存到历史记录中。%1</translation>
    </message>
    <message>
        <source>This recording had been downloaded before: the earlier download in the history was replaced by this one, which holds at least the same samples.</source>
        <translation>此记录以前已下载过：历史记录中较早的那次下载已被本次下载替换，本次下载至少包含相同的样本。</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>Exporting is not available in this version of the program.</source>
        <translation>此版本的程序无法导出。</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <comment>two sentences in a row</comment>
        <translation>%1%2</translation>
    </message>
    <message>
        <source>settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>alarm settings</source>
        <translation>报警设置</translation>
    </message>
    <message>
        <source>language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>serial number</source>
        <translation>序列号</translation>
    </message>
    <message>
        <source>description</source>
        <translation>描述</translation>
    </message>
    <message>
        <source>store information</source>
        <translation>存储信息</translation>
    </message>
    <message>
        <source>mark</source>
        <translation>标记</translation>
    </message>
    <message>
        <source>alarm information</source>
        <translation>报警信息</translation>
    </message>
    <message>
        <source>configuration time</source>
        <translation>配置时间</translation>
    </message>
    <message>
        <source>request %1</source>
        <translation>请求 %1</translation>
    </message>
    <message>
        <source>, </source>
        <comment>between names in a list</comment>
        <translation>、</translation>
    </message>
    <message>
        <source>The logger was disconnected during the download.</source>
        <translation>下载过程中记录仪被断开。</translation>
    </message>
    <message>
        <source>The logger did not answer the request for its %1, so its samples were not read. Check the cable and download again.</source>
        <translation>记录仪未响应%1请求，因此未读取样本。请检查连接线后重新下载。</translation>
    </message>
    <message>
        <source>The logger&apos;s drive did not appear. Plug the logger in again and download again.</source>
        <translation>记录仪的磁盘未出现。请重新插入记录仪后再下载。</translation>
    </message>
    <message>
        <source>The logger&apos;s drive %1 cannot be read: permission denied.</source>
        <translation>无法读取记录仪的磁盘 %1：权限不足。</translation>
    </message>
    <message>
        <source>There is no sample file (CSV) on the logger&apos;s drive %1.</source>
        <translation>记录仪的磁盘 %1 上没有样本文件（CSV）。</translation>
    </message>
    <message>
        <source>The sample file %1 cannot be read: %2</source>
        <translation>无法读取样本文件 %1：%2</translation>
    </message>
    <message>
        <source>The sample file %1 is too large to import.</source>
        <translation>样本文件 %1 太大，无法导入。</translation>
    </message>
    <message>
        <source>The samples could not be read from the logger&apos;s drive.</source>
        <translation>无法从记录仪的磁盘读取样本。</translation>
    </message>
    <message>
        <source>The logger announced %1 samples, but its sample file %2 holds none.</source>
        <translation>记录仪报告有 %1 个样本，但其样本文件 %2 中没有样本。</translation>
    </message>
    <message>
        <source>The logger did not answer the requests for: %1.</source>
        <translation>记录仪未响应以下请求：%1。</translation>
    </message>
    <message>
        <source>The logger did not answer the requests for: %1. The figures that depend on them may not match the logger. This download was not stored in the history: download again to store it.</source>
        <translation>记录仪未响应以下请求：%1。依赖这些信息的数据可能与记录仪不符。本次下载未保存到历史记录中，请重新下载以保存。</translation>
    </message>
    <message numerus="yes">
        <source>%n row(s) of the logger&apos;s file hold no readable value: they are marked in the table and count in no figure.</source>
        <translation>
            <numerusform>记录仪文件中有 %n 行没有可读的数值：已在表格中标出，不计入任何统计。</numerusform>
        </translation>
    </message>
    <message>
        <source>Sign…</source>
        <translation>签署…</translation>
    </message>
    <message>
        <source>Sign off the selected download as reviewed, approved or rejected</source>
        <translation>将所选下载签署为已审核、已批准或已拒绝</translation>
    </message>
    <message>
        <source>MODIFIED since it was saved: this stored download no longer matches the fingerprint it was saved with, so its values, settings or verdict were changed afterwards. Do not rely on it.</source>
        <translation>保存后已被修改：此已存下载与保存时的指纹不再一致，其数值、设置或结论在保存后被改动过。请勿依赖此记录。</translation>
    </message>
    <message>
        <source>Sign</source>
        <translation>签署</translation>
    </message>
    <message>
        <source>This stored download was changed after it was saved. It cannot be signed.</source>
        <translation>此已存下载在保存后被改动过，无法签署。</translation>
    </message>
    <message>
        <source>This stored download carries no fingerprint to sign (it was saved by an older version, or cannot be read).</source>
        <translation>此已存下载没有可签署的指纹（由旧版本保存，或无法读取）。</translation>
    </message>
    <message>
        <source>Sign off a stored download</source>
        <translation>签署已存下载</translation>
    </message>
    <message>
        <source>Meaning of the sign-off</source>
        <translation>签署的含义</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>备注</translation>
    </message>
    <message>
        <source>Signed as %1 on %2. The sign-off is entered in the audit trail with your operating-system account and the record&apos;s fingerprint %3. It attributes the review to the account you are logged in as; it is not a password-checked electronic signature.</source>
        <translation>签署人：%1，计算机：%2。签署将连同您的操作系统账户和记录指纹 %3 一起写入审计记录。它表明审核由您当前登录的账户完成；它不是经过密码校验的电子签名。</translation>
    </message>
    <message>
        <source>Stored download:</source>
        <translation>已存下载：</translation>
    </message>
    <message>
        <source>Meaning:</source>
        <translation>含义：</translation>
    </message>
    <message>
        <source>Comment:</source>
        <translation>备注：</translation>
    </message>
    <message>
        <source>The sign-off could not be entered in the audit trail. Check that you may write to the history folder and that the disk has free space.</source>
        <translation>签署无法写入审计记录。请检查您是否有权写入历史文件夹，以及磁盘是否有可用空间。</translation>
    </message>
    <message>
        <source>The sign-off was entered in the audit trail.</source>
        <translation>签署已写入审计记录。</translation>
    </message>
    <message>
        <source>Compare</source>
        <translation>对比</translation>
    </message>
    <message>
        <source>Compare the selected downloads on one chart</source>
        <translation>在一张图上对比所选下载</translation>
    </message>
    <message>
        <source>Select two or more downloads (Ctrl or Shift and click), then compare them</source>
        <translation>选择两个或更多下载（按住 Ctrl 或 Shift 单击），然后对比</translation>
    </message>
    <message>
        <source>The downloads could not be compared: %1</source>
        <translation>无法对比这些下载：%1</translation>
    </message>
</context>
</TS>
