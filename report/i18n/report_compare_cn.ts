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
        <translation>记录数</translation>
    </message>
    <message>
        <source>First sample</source>
        <translation>第一条记录</translation>
    </message>
    <message>
        <source>Last sample</source>
        <translation>最后一条记录</translation>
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
</context>
</TS>
