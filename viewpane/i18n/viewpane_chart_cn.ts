<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>SampleChart</name>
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
</context>
</TS>
