<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>detailedSheduleView</name>
    <message>
        <source>detailedSheduleView.title</source>
        <translation>Запись к врачу</translation>
    </message>
    <message>
        <source>detailedSheduleView.homeButton.label</source>
        <translation>К расписанию</translation>
    </message>
    <message>
        <source>detailedSheduleView.menuCalloutButton.label</source>
        <translation>Действия</translation>
    </message>
    <message>
        <source>detailedSheduleView.callButton.label</source>
        <translation>Позвонить</translation>
    </message>
    <message>
        <source>detailedSheduleView.callButton.label.nomobile</source>
        <translation>Нет мобильного номера</translation>
    </message>
    <message>
        <source>detailedSheduleView.phoneLink.accessible</source>
        <translation>Позвонить на городской %1</translation>
    </message>
    <message>
        <source>detailedSheduleView.mobileLink.accessible</source>
        <translation>Позвонить на мобильный %1</translation>
    </message>
    <message>
        <source>detailedSheduleView.call.noDialer</source>
        <translation>На этом устройстве нет приложения для звонков. Наберите номер с телефона.</translation>
    </message>
    <message>
        <source>detailedSheduleView.createPatientCardButton.label</source>
        <translation>Создать карту пациента</translation>
    </message>
    <message>
        <source>detailedSheduleView.deleteButton.label</source>
        <translation>Удалить запись</translation>
    </message>
    <message>
        <source>detailedSheduleView.confirmDeleteButton.label</source>
        <translation>Да, удалить</translation>
    </message>
    <message>
        <source>detailedSheduleView.cancelDeletButton.label</source>
        <translation>Оставить</translation>
    </message>
    <message>
        <source>detailedSheduleView.confirmDelete.question</source>
        <translation>Удалить эту запись из расписания?</translation>
    </message>
    <message>
        <source>detailedSheduleView.primaryPatient.notice</source>
        <translation>Первый визит: карты пациента ещё нет</translation>
    </message>
    <message>
        <source>detailedSheduleView.birthday.caption</source>
        <translation>Дата рождения</translation>
    </message>
    <message>
        <source>detailedSheduleView.phone.caption</source>
        <translation>Телефон</translation>
    </message>
    <message>
        <source>detailedSheduleView.mobile.caption</source>
        <translation>Мобильный</translation>
    </message>
    <message>
        <source>detailedSheduleView.cardNumber.caption</source>
        <translation>Номер карты</translation>
    </message>
    <message>
        <source>detailedSheduleView.workdescription.caption</source>
        <translation>Запланированная работа</translation>
    </message>
    <message>
        <source>detailedSheduleView.comment.caption</source>
        <translation>Комментарий к записи</translation>
    </message>
    <message>
        <source>detailedSheduleView.notes.caption</source>
        <translation>Заметки о пациенте</translation>
    </message>
    <message numerus="yes">
        <source>detailedSheduleView.age.years</source>
        <translation>
            <numerusform>%n год</numerusform>
            <numerusform>%n года</numerusform>
            <numerusform>%n лет</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>detailedSheduleView.duration.minutes</source>
        <translation>
            <numerusform>%n минута</numerusform>
            <numerusform>%n минуты</numerusform>
            <numerusform>%n минут</numerusform>
        </translation>
    </message>
    <message>
        <source>detailedView.inDoubt.notDeleted</source>
        <translation>Ответ потерялся, а приём всё ещё в расписании: он не удалён. Удалить можно ещё раз.</translation>
    </message>
    <message>
        <source>detailedView.inDoubt.unknown</source>
        <translation>Ответ потерялся, и расписание не удалось проверить. Посмотрите расписание, прежде чем удалять ещё раз.</translation>
    </message>
    <message>
        <source>detailedSheduleView.callButton.label.landline</source>
        <translation>Нет мобильного · звоните на телефон ниже</translation>
    </message>
</context>
<context>
    <name>createPatientCardView</name>
    <message>
        <source>createPatientCardView.title</source>
        <translation>Карта пациента</translation>
    </message>
    <message>
        <source>createPatientCardView.homeButton.label</source>
        <translation>К записи без сохранения</translation>
    </message>
    <message>
        <source>createPatientCardView.saveButton.label</source>
        <translation>Сохранить карту</translation>
    </message>
    <message>
        <source>createPatientCardView.lname.caption</source>
        <translation>Фамилия</translation>
    </message>
    <message>
        <source>createPatientCardView.fname.caption</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>createPatientCardView.sname.caption</source>
        <translation>Отчество</translation>
    </message>
    <message>
        <source>createPatientCardView.dob.caption</source>
        <translation>Дата рождения</translation>
    </message>
    <message>
        <source>createPatientCardView.dob.notChosen</source>
        <translation>не указана</translation>
    </message>
    <message>
        <source>createPatientCardView.sex.caption</source>
        <translation>Пол</translation>
    </message>
    <message>
        <source>createPatientCardView.mphone.caption</source>
        <translation>Мобильный телефон</translation>
    </message>
    <message>
        <source>createPatientCardView.phone.caption</source>
        <translation>Телефон</translation>
    </message>
    <message>
        <source>createPatientCardView.comment.caption</source>
        <translation>Комментарий</translation>
    </message>
    <message>
        <source>createPatientCardView.cardNumber.caption</source>
        <translation>Карта №</translation>
    </message>
    <message>
        <source>createPatientCardView.lnameValidator.error</source>
        <translation>Укажите фамилию</translation>
    </message>
    <message>
        <source>createPatientCardView.fnameValidator.error</source>
        <translation>Укажите имя</translation>
    </message>
</context>
<context>
    <name>SexToggleSwitchSkin</name>
    <message>
        <source>female</source>
        <translation>Женщина</translation>
    </message>
    <message>
        <source>male</source>
        <translation>Мужчина</translation>
    </message>
</context>
<context>
    <name>settingsView</name>
    <message>
        <source>settingsView.title</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>settingsView.homeButton.label</source>
        <translation>Назад без сохранения</translation>
    </message>
    <message>
        <source>settingsView.serverAddress.caption</source>
        <translation>Адрес сервера клиники</translation>
    </message>
    <message>
        <source>settingsView.serverAddress.hint</source>
        <translation>хост[:порт]/путь; https:// перед ним для шифрования</translation>
    </message>
    <message>
        <source>settingsView.quellonModeButton.label</source>
        <translation>Перейти на демонстрационный сервер</translation>
    </message>
    <message>
        <source>settingsView.locale.caption</source>
        <translation>Язык</translation>
    </message>
    <message>
        <source>settingsView.room.caption</source>
        <translation>Кабинет по умолчанию</translation>
    </message>
    <message>
        <source>settingsView.workTime.caption</source>
        <translation>Рабочие часы</translation>
    </message>
    <message>
        <source>settingsView.startWorkTime.caption</source>
        <translation>Начало</translation>
    </message>
    <message>
        <source>settingsView.endWorkTime.caption</source>
        <translation>Конец</translation>
    </message>
    <message>
        <source>settingsView.saveSettingsButton.label</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>settingsView.busy.label</source>
        <translation>Загрузка кабинетов…</translation>
    </message>
    <message>
        <source>settingsView.roomsRetryButton.label</source>
        <translation>Загрузить кабинеты ещё раз</translation>
    </message>
    <message>
        <source>settingsView.keepDaysSwitch.label</source>
        <translation>Хранить мои дни на этом устройстве</translation>
    </message>
    <message>
        <source>settingsView.keepDays.hint</source>
        <translation>Сегодняшний день и дни рядом остаются доступными без сети, в зашифрованном виде; выход из системы их удаляет.</translation>
    </message>
</context>
</TS>
