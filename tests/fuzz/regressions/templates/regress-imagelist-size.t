<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxFrame" name="Form_frame">
    <title>Image list</title>
    <object class="wxListCtrl" name="selectPicture">
      <style>wxLC_ICON</style>
      <imagelist>
        <size>15000,30000</size>
        <bitmap stock_id="wxART_INFORMATION"/>
      </imagelist>
    </object>
  </object>
</resource>
