<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ReportContent</name>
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
</context>
</TS>
