<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Loglink</name>
    <message>
        <source>ZEN 70</source>
        <translation>ZEN 70</translation>
    </message>
    <message>
        <source>KR-55B</source>
        <translation>KR-55B</translation>
    </message>
    <message>
        <source>KR-55C</source>
        <translation>KR-55C</translation>
    </message>
    <message>
        <source>KR-55A</source>
        <translation>KR-55A</translation>
    </message>
    <message>
        <source>Single</source>
        <translation>单次</translation>
    </message>
    <message>
        <source>Accumulation</source>
        <translation>累计</translation>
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
        <source>Full Records</source>
        <translation>记录已满</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>记录中</translation>
    </message>
    <message>
        <source>Low Voltage</source>
        <translation>电压过低</translation>
    </message>
</context>
</TS>
